#!/usr/bin/env bash
# Builds the program with AddressSanitizer and UndefinedBehaviorSanitizer into ./build-sanitize,
# and runs the tests that drive it, from the plain build in ./build, against that build of it
# (VELTRANE_PROGRAMS_FROM): a report of either in the program's output fails the test that ran
# it, as a GLib warning does. Left out: the GNOME and Phosh sessions, which start the program as
# a package installs it, and the two tests that weigh its memory, since ASan holds freed memory
# back for a while by design. Leaks are not looked for: GTK, fontconfig and WebKit keep what they made until
# the process ends. Arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sanitized="$root/build-sanitize"
bash "$root/tools/setup.sh"
bash "$root/tools/build.sh" e2e_tests
cmake -S "$root" -B "$sanitized" -DBUILD_TESTING=ON -DVELTRANE_SANITIZE=ON >/dev/null
cmake --build "$sanitized" -j "$(nproc)" --target veltrane-phone-under-test \
  veltrane-phone-missing-browser veltrane-phone-unresolved veltrane-phone-chinese-host \
  veltrane-phone-https
cd "$root/build"
export VELTRANE_PROGRAMS_FROM="$sanitized/bin"
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1
ctest --output-on-failure -j "$(bash "$root/tools/test-jobs.sh")" -L e2e -LE 'gnome|phosh' \
  -E 'FiveHundredPressesLeaveTheLastReplyShownAndNoMemoryBehind|HugeReplyE2E|AReplyTooLargeAfterAStuckPage|ScreenReaderE2E' "$@"
# Orca's tests one at a time, as in tools/test.sh.
ctest --output-on-failure -R 'ScreenReaderE2E' "$@"
