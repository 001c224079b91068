#!/usr/bin/env bash
# Makes the Debian package the Debian way from a clean copy of the tree, judges it with lintian,
# and, with --install-check, installs it with apt, starts it from its desktop entry on a display
# of its own, and purges it, checking that none of its files is left behind. Needs root (or
# sudo) for apt. The package and its .changes are left in build/package/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
install_check=false
[ "${1:-}" = --install-check ] && install_check=true

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
bash "$root/tools/setup.sh" "$root/tools/package-packages.txt"
"${as_root[@]}" apt-get build-dep -y -q "$root/" >/dev/null

out="$root/build/package"
rm -rf "$out"
bash "$root/tools/copy-tree.sh" "$out/src/veltrane-phone"
echo "== dpkg-buildpackage -us -uc -b"
(cd "$out/src/veltrane-phone" && dpkg-buildpackage -us -uc -b) >"$out/build.log" 2>&1 ||
  { tail -n 40 "$out/build.log"; echo "package: the build failed (log: $out/build.log)"; exit 1; }
mv "$out"/src/*.deb "$out"/src/*.changes "$out"/src/*.buildinfo "$out/"
rm -rf "$out/src"
changes="$(ls "$out"/*.changes)"
deb="$(ls "$out"/veltrane-phone_*.deb)"

echo "== lintian $(lintian --version | cut -d' ' -f2) on $(basename "$changes")"
# Root's lintian says so on its first line; what matters is what it finds.
if ! lintian --fail-on error,warning --info --pedantic "$changes" 2>&1 |
  { grep -v 'running with root privileges is not recommended' || true; }; then
  echo "package: lintian found errors or warnings"
  exit 1
fi

if $install_check; then
  echo "== apt install, start from the desktop entry, apt purge"
  "${as_root[@]}" apt-get install -y -q "$deb" >/dev/null
  mapfile -t files < <(dpkg-query -L veltrane-phone | while read -r path; do
    [ -f "$path" ] && echo "$path"; done)
  bash "$root/tools/desktop-launch-check.sh" /usr/share/applications/net.veltrane.Phone.desktop
  "${as_root[@]}" apt-get purge -y -q veltrane-phone >/dev/null
  left=()
  for path in "${files[@]}"; do [ -e "$path" ] && left+=("$path"); done
  if [ ${#left[@]} -ne 0 ]; then echo "package: purge left ${left[*]}"; exit 1; fi
  echo "installed ${#files[@]} files, started from its desktop entry, purged without a trace"
fi
echo "package: $(basename "$deb") made and clean"
