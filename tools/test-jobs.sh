#!/usr/bin/env bash
# How many tests ctest runs at once: twice the cores, since a test that drives the program spends
# most of its time waiting on the program, its web process, a display or a bus; but no more than
# the memory holds, at 768 MB each (a sanitized program, its web process and its Xvfb hold
# about 700 MB).
cores="$(nproc)"
available_kb="$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null)"
jobs=$((cores * 2))
by_memory=$((${available_kb:-0} / (768 * 1024)))
[ "$by_memory" -lt "$jobs" ] && jobs="$by_memory"
[ "$jobs" -lt 1 ] && jobs=1
echo "$jobs"
