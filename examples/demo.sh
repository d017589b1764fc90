#!/usr/bin/env bash
# The package's main job on the shipped example: the chain of runs a user
# makes, each program answering from a file of answers, in one fresh folder.
#   demo.sh BIN_DIR RUN_DIR
# Each step of the chain is a script in examples/steps/, run in name order
# inside RUN_DIR with BIN (the programs), EX (this folder) and RUN set.
# RUN_DIR is removed first, whatever it holds.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
export BIN="${1:-$ROOT/build/bin}"
export RUN="${2:-$ROOT/demo-run}"
export EX="$ROOT/examples"
echo "The demo runs in $RUN: that folder is removed and made afresh."
rm -rf "$RUN"
mkdir -p "$RUN"
for step in "$EX"/steps/*.sh; do
  echo "== $(basename "$step" .sh)"
  (cd "$RUN" && bash "$step")
done
echo
echo "Results are in $RUN"
