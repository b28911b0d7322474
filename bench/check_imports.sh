#!/usr/bin/env bash
# Checks --import on every ISCAS-85 (.bench) and EPFL (.aig) circuit of the
# benchmark kit: with random vectors from gatesim's own writer, the output
# file of the imported circuit must be byte-identical to the one from
# loading the kit's compact description of the same circuit (bench2desc.py
# --mode compact, after aig2bench.py for AIGER). Also times whole runs of
# `gatesim --import FILE` and reports the import speed in MB/s.
#
# usage: bench/check_imports.sh [-n VECTORS] [-r RUNS] [CIRCUIT...]
#   -n VECTORS  random vectors per circuit (default 10000, seed 1)
#   -r RUNS     timed imports per circuit, the fastest counts (default 3)
#   CIRCUIT     names such as c6288 or multiplier (default: all of both sets)
# Environment: BENCH_KIT (default ../shared/bench from the repository root),
#   NETLISTS (default BENCH_KIT/../netlists), GATESIM (default
#   build/bench/gatesim, else build/default/gatesim), WORK (default
#   /tmp/gatesim-imports). Exits 1 when any output differs.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH_KIT=${BENCH_KIT:-$ROOT/../shared/bench}
[ -d "$BENCH_KIT" ] || { echo "no benchmark kit at $BENCH_KIT: set BENCH_KIT" >&2; exit 1; }
BENCH_KIT=$(cd "$BENCH_KIT" && pwd)
NETLISTS=$(cd "${NETLISTS:-$BENCH_KIT/../netlists}" && pwd)
WORK=${WORK:-/tmp/gatesim-imports}
COUNT=10000 RUNS=3
while getopts "n:r:" opt; do
  case $opt in
    n) COUNT=$OPTARG ;; r) RUNS=$OPTARG ;;
    *) sed -n '2,18p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ -z "${GATESIM:-}" ]; then
  for candidate in "$ROOT/build/bench/gatesim" "$ROOT/build/default/gatesim"; do
    [ -x "$candidate" ] && GATESIM=$candidate && break
  done
fi
[ -x "${GATESIM:-}" ] || { echo "build gatesim first (cmake --preset bench && cmake --build --preset bench)" >&2; exit 1; }
mkdir -p "$WORK"

CIRCUITS=("$@")
if [ ${#CIRCUITS[@]} -eq 0 ]; then
  for f in "$NETLISTS"/iscas85/*.bench "$NETLISTS"/epfl/*.aig; do
    CIRCUITS+=("$(basename "${f%.*}")")
  done
fi

# fastest: the shortest wall time in seconds of RUNS runs of a command.
fastest() {
  local best="" t0 t1 t
  for ((i = 0; i < RUNS; i++)); do
    t0=$(date +%s.%N)
    "$@" >/dev/null
    t1=$(date +%s.%N)
    t=$(python3 -c "print('%.4f' % ($t1 - $t0))")
    if [ -z "$best" ] || python3 -c "import sys; sys.exit(0 if $t < $best else 1)"; then best=$t; fi
  done
  echo "$best"
}

failed=0 aiger_bytes=0 aiger_seconds=0
echo "| circuit | file bytes | inputs | outputs | records | output lines | same as compact description | import s (whole run) | MB/s |"
echo "|---|---|---|---|---|---|---|---|---|"
for name in "${CIRCUITS[@]}"; do
  dir=$WORK/$name
  mkdir -p "$dir"
  if [ -f "$NETLISTS/iscas85/$name.bench" ]; then
    circuit=$NETLISTS/iscas85/$name.bench bench=$circuit
  else
    circuit=$NETLISTS/epfl/$name.aig bench=$dir/$name.bench
    python3 "$BENCH_KIT/aig2bench.py" "$circuit" "$bench"
  fi
  python3 "$BENCH_KIT/bench2desc.py" --mode compact "$bench" "$dir/$name.desc" 2>/dev/null
  "$GATESIM" --import "$circuit" --count "$COUNT" --seed 1 --random-vectors "$dir/vec.txt"
  "$GATESIM" -q --import "$circuit" -o "$dir/imported.out" -r "$dir/vec.txt"
  "$GATESIM" -q --load "$dir/$name.desc" -o "$dir/described.out" -r "$dir/vec.txt"
  if cmp -s "$dir/imported.out" "$dir/described.out"; then same=identical; else same=DIFFERENT failed=1; fi
  read -r inputs outputs records < <("$GATESIM" --import "$circuit" -d | python3 -c "
import json, sys
t = json.load(sys.stdin)
print(len(t['InputNames']), len(t['OutputNames']), len(t['GateList']))")
  bytes=$(stat -c %s "$circuit")
  seconds=$(fastest "$GATESIM" --import "$circuit")
  if [[ $circuit == *.aig ]]; then
    aiger_bytes=$((aiger_bytes + bytes))
    aiger_seconds=$(python3 -c "print($aiger_seconds + $seconds)")
  fi
  echo "| $name | $bytes | $inputs | $outputs | $records | $(wc -l <"$dir/imported.out") | $same | $seconds | $(python3 -c "print('%.2f' % ($bytes / 1e6 / $seconds))") |"
done
if [ "$aiger_bytes" -gt 0 ]; then
  echo
  echo "EPFL set: $aiger_bytes bytes imported in $aiger_seconds s (fastest of $RUNS whole runs each):" \
    "$(python3 -c "print('%.2f' % ($aiger_bytes / 1e6 / $aiger_seconds))") MB/s"
fi
exit "$failed"
