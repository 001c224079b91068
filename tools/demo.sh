#!/usr/bin/env bash
# Installs what is needed, builds, starts the stand-in service on loopback and opens the program
# on the current display. The stand-in stops when the program ends.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/setup.sh"
bash "$root/tools/build.sh" veltrane-phone veltrane-standin
"$root/build/tools/veltrane-standin" --port 8470 &
standin=$!
trap 'kill $standin 2>/dev/null || true' EXIT
sleep 0.3
"$root/build/src/veltrane-phone"
