#!/usr/bin/env bash
# Starts the desktop entry with gio launch, as a desktop's launcher does, on an Xvfb display and
# session bus of its own, and waits for the program's window: tools/desktop-launch-check.sh ENTRY
set -euo pipefail
entry="$1"
work="$(mktemp -d)"
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# A display number of its own, taken at random and held by Xvfb's lock file: a server that finds
# the lock held ends before it touches any socket, and the next number is tried. (-displayfd
# alone goes by the sockets it can bind, and may take over another network's server's socket
# file.) The display is used once a client gets through.
start_display() {
  local number=$((RANDOM % 900 + 100))
  Xvfb ":$number" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  export DISPLAY=":$number"
  for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    kill -0 "$xvfb" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
started=false
for _ in $(seq 1 10); do
  if start_display; then started=true; break; fi
  kill "$xvfb" 2>/dev/null || true
done
$started || { echo "launch-check: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
dbus-run-session -- bash -c '
  gio launch "$1" >"$2/output" 2>&1 &
  for _ in $(seq 1 300); do
    if window="$(xdotool search --onlyvisible --class "^net\.veltrane\.Phone$" 2>/dev/null | head -n 1)" &&
       [ -n "$window" ]; then
      echo "launch-check: $1 opened the window \"$(xdotool getwindowname "$window")\""
      kill "$(xdotool getwindowpid "$window")"
      exit 0
    fi
    sleep 0.1
  done
  echo "launch-check: no window from $1 in 30 s"; cat "$2/output"; exit 1
' launch-check "$entry" "$work" 2>"$work/session.log" ||
  { cat "$work/session.log" "$work/xvfb.log"; exit 1; }
