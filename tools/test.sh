#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test under a virtual display of its own.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/setup.sh"
bash "$root/tools/build.sh"
cd "$root/build"
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
  ctest --output-on-failure -j "$(nproc)" "$@"
