#!/usr/bin/env bash
# tools/install-check.sh DEB: installs the package with apt, starts it from its desktop entry on
# a display of its own, purges it, and checks that none of its files is left behind. Needs root.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deb="$1"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q "$deb" >/dev/null
mapfile -t files < <(dpkg-query -L veltrane-phone | while read -r path; do
  [ -f "$path" ] && echo "$path"; done)
bash "$root/tools/desktop-launch-check.sh" /usr/share/applications/net.veltrane.Phone.desktop
apt-get purge -y -q veltrane-phone >/dev/null
left=()
for path in "${files[@]}"; do [ -e "$path" ] && left+=("$path"); done
if [ ${#left[@]} -ne 0 ]; then echo "package: purge left ${left[*]}"; exit 1; fi
echo "installed ${#files[@]} files, started from its desktop entry, purged without a trace"
