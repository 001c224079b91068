#!/usr/bin/env bash
# Installs what the benchmark needs beyond the test set-up (tools/bench-packages.txt), then
# builds it: tools/bench-setup.sh && build/bench/veltrane-bench 5
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bash "$here/setup.sh"
bash "$here/setup.sh" "$here/bench-packages.txt"
bash "$here/build.sh" veltrane-bench
