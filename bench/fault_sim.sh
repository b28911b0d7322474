#!/usr/bin/env bash
# Fault simulation of the ISCAS-85 and EPFL circuits from their .bench and
# .aig files with random 0/1 vectors (10,000 unless -n says otherwise):
# faults of the full list, coverage (full and collapsed), the fault
# simulation's time and the fault-free run's time side by side, the ratio,
# and the peak memory of the fault run.
#
#   bench/fault_sim.sh [-n VECTORS] [-r RUNS] [-g GATESIM] [CIRCUIT...]
#
# CIRCUIT is a name such as c7552 or multiplier (default: every ISCAS-85
# circuit and the smaller EPFL ones). The circuits are read from NETLISTS
# (default ../shared/netlists beside the checkout), the work files go to
# WORK (default a new folder under /tmp). Times are medians of RUNS (3)
# whole processes, each timed from just before it starts to just after it
# is reaped; "fault s" is also shown as timed inside the process (--stats).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
vectors=10000 runs=3 gatesim=$root/build/bench/gatesim
while getopts n:r:g: option; do
  case $option in
    n) vectors=$OPTARG ;;
    r) runs=$OPTARG ;;
    g) gatesim=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
netlists=${NETLISTS:-$root/../shared/netlists}
work=${WORK:-$(mktemp -d /tmp/gatesim-faults.XXXXXX)}
mkdir -p "$work"
[ -x "$gatesim" ] || { echo "fault_sim.sh: no gatesim at $gatesim (cmake --preset bench && cmake --build --preset bench)" >&2; exit 1; }
[ -d "$netlists" ] || { echo "fault_sim.sh: no netlists at $netlists (set NETLISTS)" >&2; exit 1; }
if [ $# -eq 0 ]; then
  set -- c17 c432 c499 c880 c1355 c1908 c2670 c3540 c5315 c6288 c7552 \
    adder bar max sin int2float priority cavlc ctrl dec i2c router
fi

file_of() {
  if [ -f "$netlists/iscas85/$1.bench" ]; then echo "$netlists/iscas85/$1.bench"
  elif [ -f "$netlists/epfl/$1.aig" ]; then echo "$netlists/epfl/$1.aig"
  else echo "fault_sim.sh: no circuit $1 in $netlists" >&2; exit 1; fi
}

# Median wall seconds of `runs` runs of the command; the last run's peak
# memory in KB goes to $work/rss.
median_seconds() {
  local times=()
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s.%N)
    /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>"$work/stderr"
    end=$(date +%s.%N)
    times+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { printf "%.3f", t[int((NR + 1) / 2)] }'
}

printf '| circuit | gates | faults | coverage | collapsed: faults, coverage | fault sim s (in process) | fault-free run s | ratio | peak memory MB |\n'
printf '|---|---|---|---|---|---|---|---|---|\n'
for circuit in "$@"; do
  file=$(file_of "$circuit")
  vec=$work/$circuit.vec
  "$gatesim" -q --import "$file" --count "$vectors" --random-vectors "$vec"
  gates=$("$gatesim" -q --import "$file" -d | python3 -c 'import json, sys; print(len(json.load(sys.stdin)["GateList"]))')
  free=$(median_seconds "$gatesim" -q --import "$file" -o "$work/free.out" -r "$vec")
  faults=$(median_seconds "$gatesim" -q --stats --import "$file" --faults "$work/$circuit.json" -o "$work/faults.out" -r "$vec")
  inside=$(sed -n 's/.* faults over .* vectors in \([0-9.]*\) s .*/\1/p' "$work/stderr")
  rss=$(cat "$work/rss")
  cmp -s "$work/free.out" "$work/faults.out" || { echo "fault_sim.sh: $circuit: the run's lines differ with --faults" >&2; exit 1; }
  python3 - "$work/$circuit.json" "$circuit" "$gates" "$faults" "$inside" "$free" "$rss" <<'PY'
import json, sys
report = json.load(open(sys.argv[1]))
circuit, gates, faults, inside, free, rss = sys.argv[2:]
full, collapsed = report["faults"], report["collapsed"]
print(f"| {circuit} | {gates} | {full['total']} | {100 * full['coverage']:.2f}% | "
      f"{collapsed['total']}, {100 * collapsed['coverage']:.2f}% | {faults} ({inside}) | {free} | "
      f"{float(faults) / float(free):.1f} | {int(rss) / 1024:.1f} |")
PY
done
