#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build from its seeds, in parallel.
#   fuzz/run.sh BIN_DIR RUNS JOBS WORK_DIR
# Each target <name> starts from fuzz/corpus/<name>/ (read only; the inputs
# it adds go to WORK_DIR/corpus/<name>/), with a fixed seed so that a run can
# be repeated.  One line per target; an input that fails (a crash, a
# sanitizer report, an exception other than the two a damaged file gives, a
# time-out, an allocation beyond the limit) is kept as WORK_DIR/findings/<name>/
# and makes the whole run fail.  The log of a target is WORK_DIR/logs/<name>.log.
set -uo pipefail
bin=$1 runs=$2 jobs=$3 work=$4
src=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work/corpus" "$work/logs" "$work/findings"
mkdir -p "$work/corpus" "$work/logs" "$work/findings"
# The program targets run in a scratch folder of the temporary folder: in
# memory where the machine has one.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

one() {
  local name=$1 bin=$2 runs=$3 work=$4 src=$5
  local log="$work/logs/$name.log" found="$work/findings/$name"
  mkdir -p "$work/corpus/$name" "$found"
  "$bin/${name}_fuzz" -seed=1 -runs="$runs" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 \
    -print_final_stats=1 -artifact_prefix="$found/" "$work/corpus/$name" "$src/corpus/$name" \
    > "$log" 2>&1
  local rc=$?
  local execs cov secs
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  secs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  if [ $rc -eq 0 ]; then
    printf 'fuzz %-10s %9s runs %7s/s  cov %5s  corpus %4s  no finding\n' "$name" "${execs:-?}" \
      "${secs:-?}" "${cov:-?}" "$(ls "$work/corpus/$name" | wc -l)"
  else
    printf 'fuzz %-10s FINDING (exit %d): %s  (log %s)\n' "$name" "$rc" \
      "$(ls -t "$found" | head -1)" "$log"
    return 1
  fi
}
export -f one

# Whole programs first: they run slowest, so the run ends soonest.
all=$(cd "$bin" && ls *_fuzz 2> /dev/null | sed 's/_fuzz$//')
slow=$(for t in $all; do grep -q 'fuzz/program.h' "$src/${t}_fuzz.cpp" && echo "$t"; done)
targets="$slow $(for t in $all; do grep -q 'fuzz/program.h' "$src/${t}_fuzz.cpp" || echo "$t"; done)"
[ -n "$targets" ] || { echo "fuzz: no targets in $bin"; exit 1; }
failed=0
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'one "$@"' _ {} "$bin" "$runs" "$work" "$src" ||
  failed=1
if [ $failed -ne 0 ]; then
  echo "fuzz: FINDINGS (inputs in $work/findings/<target>/; keep each in fuzz/regress/<target>/ once mended)"
  exit 1
fi
echo "fuzz: $(printf '%s\n' $targets | wc -l) targets, $runs runs each, no finding"
echo "fuzz: $(printf '%s\n' $targets | wc -l) passed, 0 failed"
