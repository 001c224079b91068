#!/usr/bin/env bash
# tools/private-system.sh COMMAND...: runs the command as root on a copy-on-write overlay of this
# system, in mount and pid namespaces of its own, so that what it installs or removes is seen by
# no other process on the machine (another run's tests, another run's apt) and is gone when it
# ends. The working folder is the real one. Exits 77, after one line that says why, where it
# cannot (not root, no namespaces, no overlayfs).
set -euo pipefail
cannot() { echo "private-system: $*" >&2; exit 77; }
[ "$(id -u)" -eq 0 ] || cannot "needs root"
unshare --mount --pid --fork true 2>/dev/null || cannot "no private mount and pid namespaces"
work="$(mktemp -d /var/tmp/veltrane-private-system.XXXXXX)"
# The mounts live in namespaces that end with the command; --one-file-system would leave
# anything still mounted alone.
cleanup() { rm -rf --one-file-system "$work"; }
trap cleanup EXIT
mkdir -p "$work/upper" "$work/work" "$work/merged"
# The overlay holds what / holds, not what is mounted below it; the working folder is bound in,
# so that what the command leaves there is left in the real one.
pivot="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/pivot-into.sh"
status=0
unshare --mount --pid --fork --propagation private -- bash -euo pipefail -c '
  work="$1" here="$2" pivot="$3"
  shift 3
  root="$work/merged"
  mount -t overlay overlay -o "lowerdir=/,upperdir=$work/upper,workdir=$work/work" "$root" ||
    { echo "private-system: no overlayfs here" >&2; exit 77; }
  mkdir -p "$root$here"
  mount --rbind "$here" "$root$here"
  exec bash "$pivot" "$root" "$here" "$@"
' private-system "$work" "$PWD" "$pivot" "$@" || status=$?
exit "$status"
