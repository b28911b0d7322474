#!/usr/bin/env bash
# Checks that two gatesim builds hold the same tables: `--dump` after loading
# or importing every description and circuit there is must be byte-identical
# between OLD and NEW. Each file is dumped after one load, after two loads of
# it (the second adds to the first), and after a run of random vectors (the
# values the run leaves in Signals). The files: the project's examples and
# test fixtures, and every ISCAS-85 and EPFL circuit of the benchmark kit,
# imported and loaded as the kit's plain and compact descriptions.
#
# usage: bench/compare_dumps.sh OLD_GATESIM NEW_GATESIM
# Environment: BENCH_KIT (default ../shared/bench from the repository root;
#   without it only the project's files are checked), NETLISTS (default
#   BENCH_KIT/../netlists), WORK (default /tmp/gatesim-dumps), COUNT (random
#   vectors per run, default 20). Exits 1 when any dump differs.
set -euo pipefail

[ "$#" -eq 2 ] || { sed -n '2,15p' "$0"; exit 2; }
OLD=$1 NEW=$2
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH_KIT=${BENCH_KIT:-$ROOT/../shared/bench}
WORK=${WORK:-/tmp/gatesim-dumps}
COUNT=${COUNT:-20}
mkdir -p "$WORK"

checked=0 differing=0
# compare LABEL ACTION... : the dumps of both builds after the same actions.
compare() {
  local label=$1
  shift
  local old_status=0 new_status=0
  "$OLD" -q "$@" -d >"$WORK/old.json" 2>"$WORK/old.err" || old_status=$?
  "$NEW" -q "$@" -d >"$WORK/new.json" 2>"$WORK/new.err" || new_status=$?
  checked=$((checked + 1))
  if [ "$old_status" != "$new_status" ] || ! cmp -s "$WORK/old.json" "$WORK/new.json" ||
    ! cmp -s "$WORK/old.err" "$WORK/new.err"; then
    echo "DIFFERENT: $label (exit $old_status and $new_status)"
    differing=$((differing + 1))
  fi
}

# check_file ACTION FILE: one load, two loads, and a run.
check_file() {
  local action=$1 file=$2
  compare "$action $file" "$action" "$file"
  compare "$action $file twice" "$action" "$file" "$action" "$file"
  if "$NEW" -q "$action" "$file" --count "$COUNT" --seed 7 --random-vectors "$WORK/vec.txt" 2>/dev/null; then
    compare "$action $file, run" "$action" "$file" -o "$WORK/out.txt" -r "$WORK/vec.txt"
  fi
}

while IFS= read -r -d '' file; do
  check_file --load "$file"
done < <(find "$ROOT/examples" "$ROOT/tests" -type f \( -name '*.txt' -o -name '*.desc' \) \
  ! -name CMakeLists.txt -print0 | sort -z)
while IFS= read -r -d '' file; do
  check_file --import "$file"
done < <(find "$ROOT/tests" -type f \( -name '*.bench' -o -name '*.aag' -o -name '*.aig' \
  -o -name '*.blif' \) -print0 | sort -z)

if [ -d "$BENCH_KIT" ]; then
  NETLISTS=${NETLISTS:-$BENCH_KIT/../netlists}
  for circuit in "$NETLISTS"/iscas85/*.bench "$NETLISTS"/epfl/*.aig; do
    name=$(basename "${circuit%.*}")
    bench=$circuit
    if [ "${circuit##*.}" = aig ]; then
      bench=$WORK/$name.bench
      python3 "$BENCH_KIT/aig2bench.py" "$circuit" "$bench"
    fi
    check_file --import "$circuit"
    for mode in plain compact; do
      python3 "$BENCH_KIT/bench2desc.py" --mode "$mode" "$bench" "$WORK/$name.$mode.desc" 2>/dev/null
      check_file --load "$WORK/$name.$mode.desc"
    done
  done
fi

echo "$checked dumps compared, $differing different"
[ "$differing" -eq 0 ]
