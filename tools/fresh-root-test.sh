#!/usr/bin/env bash
# tools/fresh-root-test.sh SUITE (bookworm, trixie, or forky, the testing release that comes
# next): runs the README's test command as a new machine would, in a bare Debian root of that
# release made with debootstrap, with its updates and security suites as a real install has
# them, a copy of this project's tree as a clone has it and ../shared beside it. Needs root;
# downloads several hundred packages. Exits 77, after one line that says why, when the root
# cannot be made here (not root, no mount namespaces, no debootstrap, no mirror).
set -euo pipefail
suite="${1:-}"
case "$suite" in
  bookworm | trixie | forky) ;;
  *) echo "usage: tools/fresh-root-test.sh bookworm|trixie|forky" >&2; exit 2 ;;
esac
project="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cannot() { echo "fresh-root-test: cannot make a $suite root here: $*" >&2; exit 77; }

[ "$(id -u)" -eq 0 ] || cannot "debootstrap and mounts need root"
unshare --mount --pid --fork true 2>/dev/null || cannot "no private mount and pid namespaces"

# The mirrors this machine's apt already uses.
targets="$(apt-get indextargets --format '$(REPO_URI)' 'Created-By: Packages' 2>/dev/null | sort -u)"
mirror="$(grep -v -e security -e updates <<<"$targets" | head -n 1 || true)"
security="$(grep -e security <<<"$targets" | head -n 1 || true)"
[ -n "$mirror" ] || cannot "no Debian mirror in apt's sources"
[ -n "$security" ] || security="${mirror%/debian/}/debian-security/"

if ! command -v debootstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap \
    >/dev/null 2>&1 || cannot "debootstrap is not installed and apt cannot install it"
fi
# A debootstrap older than the release knows it by the script of the release in development.
script=()
[ -e "/usr/share/debootstrap/scripts/$suite" ] || script=(/usr/share/debootstrap/scripts/sid)

work="$(mktemp -d /var/tmp/veltrane-fresh-root.XXXXXX)"
root="$work/root"
cleanup() {
  # The mounts live in a private mount namespace that is gone once its processes are, so
  # nothing here is mounted any more; check before removing anything all the same.
  if findmnt -rn -o TARGET | grep -q -F "$work"; then
    echo "fresh-root-test: $work is still mounted; left in place" >&2
    return
  fi
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

echo "== debootstrap $suite (minbase) from $mirror"
if ! debootstrap --variant=minbase "$suite" "$root" "$mirror" "${script[@]}" \
    >"$work/debootstrap.log" 2>&1; then
  tail -n 5 "$work/debootstrap.log" >&2
  cannot "debootstrap from $mirror failed (its last lines above)"
fi
cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror $suite main
deb $mirror $suite-updates main
deb $security $suite-security main
SOURCES
if [ "$suite" = forky ]; then
  # The testing release's Release files are valid for a week only, and a mirror may hold it as
  # it stood a while ago; their signatures are still checked.
  echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99veltrane-mirror-age"
fi
bash "$project/tools/copy-tree.sh" "$root/work/main"
if [ -d "$project/../shared" ]; then cp -r "$project/../shared" "$root/work/shared"; fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
# Every installed system has a hosts file (the installer or the image writes it); minbase has
# none on bookworm.
if [ ! -e "$root/etc/hosts" ]; then
  printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$root/etc/hosts"
fi

echo "== bash tools/test.sh in the $suite root"
unshare --mount --pid --fork --propagation private -- bash -euo pipefail -c '
  mount --bind "$1" "$1"
  exec bash "$2" "$1" /work/main env -i \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root CI=true \
    bash tools/test.sh
' fresh-root "$root" "$project/tools/pivot-into.sh"
echo "== $suite: passed"
