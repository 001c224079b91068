#!/usr/bin/env bash
# Makes the Debian package the Debian way from a clean copy of the tree, judges it with lintian,
# and, with --install-check, installs it with apt, starts it from its desktop entry on a display
# of its own, and purges it, checking that none of its files is left behind
# (tools/install-check.sh, on a private copy of the system where one can be made). Needs root
# (or sudo) for apt. The package and its .changes are left in build/package/.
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
  # On an overlay of the system: installed on the machine itself, the package's icons would come
  # and go under other runs' programs, which GTK then warns of.
  echo "== apt install, start from the desktop entry, apt purge (on a private copy of the system)"
  status=0
  "${as_root[@]}" bash "$root/tools/private-system.sh" bash "$root/tools/install-check.sh" "$deb" ||
    status=$?
  if [ "$status" -eq 77 ]; then
    echo "== no private copy of the system here (see the line above): on the system itself"
    "${as_root[@]}" bash "$root/tools/install-check.sh" "$deb"
  elif [ "$status" -ne 0 ]; then
    exit "$status"
  fi
fi
echo "package: $(basename "$deb") made and clean"
