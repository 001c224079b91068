#!/usr/bin/env bash
# Lists the includes of src/ that run against the tree's direction: one that reaches up into a
# folder that holds the includer's own, and each pair of folders that include each other, however
# far round. Prints nothing and exits 0 when every include runs one way.
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../src" && pwd)"
cd "$src"
grep -rHo --include='*.cpp' --include='*.hpp' --include='*.in' '^#include "[^"]*"' . |
  sed -E 's|^\./([^:]*):#include "([^"]*)"$|\1 \2|' |
  python3 -c '
import os, sys
edges = {}
fault = False
for line in sys.stdin:
    includer, included = line.split()
    a, b = os.path.dirname(includer), os.path.dirname(included)
    if not os.path.exists(included):
        continue  # a generated header or one beside its includer
    if a != b and (a + "/").startswith(b + "/"):
        print(f"up the tree: {includer} includes {included}")
        fault = True
    if a != b:
        edges.setdefault(a, set()).add(b)
# Folders that reach each other are in one cycle.
def reach(start):
    seen, todo = set(), [start]
    while todo:
        for n in edges.get(todo.pop(), ()):
            if n not in seen:
                seen.add(n)
                todo.append(n)
    return seen
reached = {a: reach(a) for a in edges}
for a in sorted(reached):
    for b in sorted(reached[a]):
        if a < b and a in reached.get(b, ()):
            print(f"both ways: {a} and {b}")
            fault = True
sys.exit(1 if fault else 0)
'
