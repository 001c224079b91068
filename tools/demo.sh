#!/usr/bin/env bash
# Installs what is needed, builds, starts the stand-in service on loopback and opens the program
# on the current display. The stand-in stops when the program ends.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
port=8470  # the port that the default settings point at
bash "$root/tools/setup.sh"
bash "$root/tools/build.sh" veltrane-phone veltrane-standin

ready="$(mktemp)"
"$root/build/tools/veltrane-standin" --port "$port" >"$ready" &
standin=$!
trap 'kill $standin 2>/dev/null || true; rm -f "$ready"' EXIT
# The stand-in prints its first line once it serves, or ends if it cannot bind the port.
until grep -q '^listening' "$ready"; do
  if ! kill -0 "$standin" 2>/dev/null; then
    echo "demo: the stand-in service could not start on 127.0.0.1:$port; is another program" \
         "using that port? (ss -ltnp 'sport = :$port' shows which)" >&2
    exit 1
  fi
  sleep 0.05
done
"$root/build/bin/veltrane-phone"
