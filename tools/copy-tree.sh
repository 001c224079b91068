#!/usr/bin/env bash
# Copies the project's tree into DEST as a clean clone has it: what git tracks and what it does
# not ignore; where there is no git, the tree less what builds leave. tools/copy-tree.sh DEST
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dest="$1"
mkdir -p "$dest"
if command -v git >/dev/null && git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$root" && git ls-files -co --exclude-standard | tar -T - -cf -)
else
  tar -C "$root" --exclude=./.git --exclude=./build --exclude='./obj-*' -cf - .
fi | tar -xf - -C "$dest"
