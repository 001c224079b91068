#!/usr/bin/python3
# orca_with_log.py LOG: runs the installed Orca with its debug output written to LOG line by
# line (Orca's own --debug-file is never flushed), without Orca's refusal to start beside
# another Orca of the same user (other test runs may have theirs) and without taking the
# process name "orca", which `orca --replace` elsewhere would end.
import builtins
import sys

log = sys.argv[1]
launcher = "/usr/bin/orca"
real_open = builtins.open


def open_log_line_buffered(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode:
        return real_open(file, mode, 1, encoding="utf-8", errors="replace")
    return real_open(file, mode, *args, **kwargs)


builtins.open = open_log_line_buffered
namespace = {"__name__": "orca_under_test", "__file__": launcher}
with real_open(launcher, encoding="utf-8") as source:
    exec(compile(source.read(), launcher, "exec"), namespace)
# Orca 51 spells them other_orcas and set_process_name.
for name in ("otherOrcas", "other_orcas"):
    namespace[name] = lambda: []
for name in ("setProcessName", "set_process_name"):
    namespace[name] = lambda name: None
sys.argv = [launcher, "--debug", "--debug-file=" + log]
sys.exit(namespace["main"]())
