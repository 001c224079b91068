#!/usr/bin/env bash
# Installs every Debian package that building, running and testing need (tools/packages.txt, and
# tools/packages-portal.txt where GTK is 4.21 or later), or those of the list given:
# tools/setup.sh [LIST]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
list="${1:-$here/packages.txt}"
mapfile -t packages < <(grep -v -e '^#' -e '^$' "$list")

if [ -z "${1:-}" ]; then
  bash "$here/setup.sh" "$list"
  # Once GTK is in: the portal where it reads the desktop's settings there alone.
  if dpkg --compare-versions "$(dpkg-query -W -f='${Version}' libgtk-4-1)" ge 4.21; then
    bash "$here/setup.sh" "$here/packages-portal.txt"
  fi
  exit 0
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
