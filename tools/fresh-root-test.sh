#!/usr/bin/env bash
# tools/fresh-root-test.sh SUITE (bookworm or trixie): runs the README's test command as a new
# machine would, in a bare Debian root of that release made with debootstrap, with a clone of
# this project and ../shared beside it. Needs root; downloads several hundred packages.
set -euo pipefail
suite="${1:-}"
case "$suite" in
  bookworm | trixie) ;;
  *) echo "usage: tools/fresh-root-test.sh bookworm|trixie" >&2; exit 2 ;;
esac
[ "$(id -u)" -eq 0 ] || { echo "fresh-root-test: debootstrap and mounts need root" >&2; exit 2; }
project="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The mirror this machine's apt already uses.
mirror="$(apt-get indextargets --format '$(REPO_URI)' 'Created-By: Packages' 2>/dev/null |
  grep -v -e security -e updates | head -n 1)"
[ -n "$mirror" ] || { echo "fresh-root-test: no Debian mirror in apt's sources" >&2; exit 1; }

if ! command -v debootstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap
fi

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
debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -n 30 "$work/debootstrap.log" >&2; exit 1; }
mkdir -p "$root/work"
git clone -q "$project" "$root/work/main"
if [ -d "$project/../shared" ]; then cp -r "$project/../shared" "$root/work/shared"; fi
cp /etc/resolv.conf "$root/etc/resolv.conf"

echo "== bash tools/test.sh in the $suite root"
# A root that is a mount point of its own, entered with pivot_root rather than chroot: WebKit's
# bubblewrap sandbox refuses a chroot ("Failed to make / slave"), and so would a user namespace.
unshare --mount --pid --fork --propagation private -- bash -euo pipefail -c '
  root="$1"
  mount --bind "$root" "$root"
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --rbind /dev "$root/dev"
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
  mkdir -p "$root/.old-root"
  cd "$root"
  pivot_root . .old-root
  umount -l /.old-root
  rmdir /.old-root
  cd /work/main
  exec env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    CI=true bash tools/test.sh
' fresh-root "$root"
echo "== $suite: passed"
