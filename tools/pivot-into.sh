#!/usr/bin/env bash
# tools/pivot-into.sh ROOT DIR COMMAND...: makes ROOT, a mount point of a private mount
# namespace, the namespace's / (with /proc, /sys and /dev, and a pts of its own), and runs the
# command in DIR there. Entered with pivot_root rather than chroot: WebKit's bubblewrap sandbox
# refuses a chroot ("Failed to make / slave"), and so would a user namespace. Called from inside
# `unshare --mount --pid --fork --propagation private`.
set -euo pipefail
root="$1" dir="$2"
shift 2
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --rbind /dev "$root/dev"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
mkdir -p "$root/.old-root"
cd "$root"
pivot_root . .old-root
umount -l /.old-root
rmdir /.old-root
cd "$dir"
exec "$@"
