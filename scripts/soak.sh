#!/usr/bin/env bash
# Runs the window's test suites many times and the whole test suite a few
# times while every core is kept busy, to catch tests that fail or hang only
# now and then. Each run has a time limit; a run over it counts as failed
# (and as hung). Not part of CI: it takes a while.
#
#   scripts/soak.sh [--window-runs N] [--suite-runs N] [--preset NAME]
#
# Defaults: 200 runs of the window suites (CTest's shell.* entries), 10 runs
# of everything, the default preset (built when missing). Prints one line per
# part and the total as "N passed, N failed"; the output of every failed run
# is kept under build/PRESET/soak/. Exits 1 when a run failed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
window_runs=200
suite_runs=10
preset=default
while [ $# -gt 0 ]; do
  case "$1" in
    --window-runs) window_runs="$2"; shift 2 ;;
    --suite-runs) suite_runs="$2"; shift 2 ;;
    --preset) preset="$2"; shift 2 ;;
    *) echo "usage: $0 [--window-runs N] [--suite-runs N] [--preset NAME]" >&2; exit 2 ;;
  esac
done
cd "$root"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)" >/dev/null
build="$root/build/$preset"
logs="$build/soak"
rm -rf "$logs"
mkdir -p "$logs"

busy=()
stop_busy() { for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap stop_busy EXIT
for _ in $(seq "$(nproc)"); do
  (while :; do :; done) &
  busy+=($!)
done

passed=0 failed=0 hung=0
# run_part NAME RUNS LIMIT-SECONDS CTEST-ARGS...
run_part() {
  local name="$1" runs="$2" limit="$3"
  shift 3
  local part_passed=0 part_failed=0 part_hung=0 status log
  for run in $(seq "$runs"); do
    log="$logs/$name-$run.log"
    status=0
    timeout -k 10 "$limit" ctest --test-dir "$build" --output-on-failure "$@" >"$log" 2>&1 ||
      status=$?
    if [ "$status" -eq 0 ]; then
      part_passed=$((part_passed + 1))
      rm -f "$log"
      continue
    fi
    part_failed=$((part_failed + 1))
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ] || grep -q '\*\*\*Timeout' "$log"; then
      part_hung=$((part_hung + 1))
    fi
    echo "$name run $run failed (status $status): $log" >&2
  done
  echo "$name: $part_passed passed, $part_failed failed ($part_hung hung)"
  passed=$((passed + part_passed))
  failed=$((failed + part_failed))
  hung=$((hung + part_hung))
}

run_part window "$window_runs" 300 -R '^shell\.'
run_part suite "$suite_runs" 1200 -j"$(nproc)"
echo "total: $passed passed, $failed failed ($hung hung)"
[ "$failed" -eq 0 ]
