#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test. Each test process starts the displays,
# buses and networks it needs for itself, so runs from other clones or users may go on beside it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/setup.sh"
bash "$root/tools/build.sh"
cd "$root/build"
version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo "?"; }
echo "testing on $(. /etc/os-release && echo "$PRETTY_NAME"): GTK $(version libgtk-4-1)," \
  "WebKitGTK $(version libwebkitgtk-6.0-4)"
if [ $# -gt 0 ]; then
  ctest --output-on-failure -j "$(bash "$root/tools/test-jobs.sh")" "$@"
  exit
fi
# Orca's X11 tests after the rest, one at a time: with every core busy, GTK 4.18's AT-SPI start and
# Orca's speech have been seen to stall past a test's limit (Debian 13, 2 runs in 3 with the
# whole suite beside them; never alone).
ctest --output-on-failure -j "$(bash "$root/tools/test-jobs.sh")" -E 'ScreenReaderE2E'
ctest --output-on-failure -R 'ScreenReaderE2E'

