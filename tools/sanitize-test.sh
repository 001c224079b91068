#!/usr/bin/env bash
# Builds the program and the tests that drive it with AddressSanitizer and UndefinedBehaviorSanitizer
# into ./build-sanitize, and runs those tests: a report of either in the program's output fails
# the test that ran it, as a GLib warning does. Left out: the GNOME sessions, which the plain
# suite runs, and the two tests that weigh the program's memory, since ASan holds freed memory
# back for a while by design. Leaks are not looked for: GTK, fontconfig and WebKit keep what they
# made until the process ends.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-sanitize"
bash "$root/tools/setup.sh"
cmake -S "$root" -B "$build" -DBUILD_TESTING=ON -DVELTRANE_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target e2e_tests
cd "$build"
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1
ctest --output-on-failure -j "$(nproc)" -L e2e -LE gnome \
  -E 'FiveHundredPressesLeaveTheLastReplyShownAndNoMemoryBehind|HugeReplyE2E' "$@"
