#!/usr/bin/env bash
# The package's benchmarks, one line per item:
#   bench.sh BIN_DIR
# First the solvers' stages (the Google Benchmark executables in BIN_DIR,
# each line with the ratio of its time to this machine's arithmetic limit),
# then the programs of the demo run end to end from their answer files in a
# scratch folder (milliseconds per run, the best of RUNS runs, with the load
# average of the machine as the runs began).
set -euo pipefail
BIN="${1:?usage: bench.sh BIN_DIR}"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
RUNS="${RUNS:-20}"

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for b in pruvek_bench kledon_bench vexol_bench pruvek_run_bench kledon_run_bench; do
  if [ ! -x "$BIN/$b" ]; then
    echo "$b: not built (Google Benchmark not found)"
    continue
  fi
  "$BIN/$b" --benchmark_counters_tabular=false 2> /dev/null | grep -E '^BM_' |
    sed -e "s/^/$b /"
done

# End to end: the demo chain once, then each program again from its answers.
RUN="$(mktemp -d)"
trap 'rm -rf "$RUN"' EXIT
bash "$ROOT/examples/demo.sh" "$BIN" "$RUN" > /dev/null
export BIN EX="$ROOT/examples" RUN
for step in 50-pruvek 60-kledon; do
  best=""
  for ((n = 0; n < RUNS; n++)); do
    t0=$(date +%s%N)
    (cd "$RUN" && bash "$EX/steps/$step.sh" > /dev/null)
    t=$((($(date +%s%N) - t0) / 1000))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  printf 'end-to-end %-10s %8.2f ms per run (best of %d, load %s)\n' "$step" \
    "$(echo "$best / 1000" | bc -l)" "$RUNS" "$(cut -d' ' -f1 /proc/loadavg)"
done
