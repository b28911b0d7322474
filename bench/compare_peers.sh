#!/usr/bin/env bash
# Compares whole runs of gatesim with Verilator (and Icarus Verilog on fewer
# vectors) on ISCAS-85 c6288, c7552 and the EPFL multiplier, and checks that
# gatesim's output file is byte-identical to Verilator's. gatesim imports the
# .bench or .aig file itself and writes the random vectors; the peers read
# the same bits (the kit in BENCH_KIT turns the circuit into Verilog).
#
# usage: bench/compare_peers.sh [-r RUNS] [-n VECTORS] [-x PERCENTS] [-c] [-i] [-k] [CIRCUIT...]
#   -r RUNS     timed runs per tool, alternating, median reported (default 3)
#   -n VECTORS  random vectors (default 100000, seed 1)
#   -x PERCENTS also run gatesim on the same vectors with PERCENT% of the
#               lines holding one "x" at a random position (default "1 10";
#               "" for none): time, ratio to the all-0/1 time, share of
#               vectors evaluated in blocks (from --stats)
#   -c          gatesim loads the kit's compact description of the circuit
#               (bench2desc.py --mode compact) instead of importing it
#   -i          also run Icarus Verilog, on ICARUS_VECTORS (default 1000;
#               100 for the EPFL multiplier): it takes minutes per 100,000
#   -k          keep the Verilator build of an earlier run of this script
#               (its build time is taken from that run)
#   CIRCUIT     default: c6288 c7552 multiplier
# Environment: BENCH_KIT (default ../shared/bench from the repository root),
#   NETLISTS (default BENCH_KIT/../netlists), GATESIM (default
#   build/bench/gatesim, else build/default/gatesim), WORK (default
#   /tmp/gatesim-peers). Everything large is written under WORK.
#
# Times are wall-clock seconds of the whole process (load or start-up, every
# vector, output file written), from just before it is started to just after
# it is reaped; "cpu" is its user + system time. The ratio is
# gatesim / Verilator, both measured in this run; "with build" adds
# Verilator's build time to its run. The "dd copy" column times dd copying
# the vector file into a file of its own, in the same turns: the reading and
# writing that any tool doing this job pays, a floor for the ratio. The
# script exits with 1 when gatesim's output differs from Verilator's (or,
# with -i, from Icarus's) on any circuit.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH_KIT=${BENCH_KIT:-$ROOT/../shared/bench}
[ -d "$BENCH_KIT" ] || { echo "no benchmark kit at $BENCH_KIT: set BENCH_KIT" >&2; exit 1; }
BENCH_KIT=$(cd "$BENCH_KIT" && pwd)
NETLISTS=$(cd "${NETLISTS:-$BENCH_KIT/../netlists}" && pwd)
WORK=${WORK:-/tmp/gatesim-peers}
RUNS=3 COUNT=100000 ICARUS=0 KEEP=0 COMPACT=0 STATUS=0 XPERCENTS="1 10"
while getopts "r:n:x:cik" opt; do
  case $opt in
    r) RUNS=$OPTARG ;; n) COUNT=$OPTARG ;; x) XPERCENTS=$OPTARG ;; c) COMPACT=1 ;; i) ICARUS=1 ;;
    k) KEEP=1 ;;
    *) sed -n '2,35p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
CIRCUITS=("$@")
[ ${#CIRCUITS[@]} -gt 0 ] || CIRCUITS=(c6288 c7552 multiplier)

if [ -z "${GATESIM:-}" ]; then
  for candidate in "$ROOT/build/bench/gatesim" "$ROOT/build/default/gatesim"; do
    [ -x "$candidate" ] && GATESIM=$candidate && break
  done
fi
[ -x "${GATESIM:-}" ] || { echo "build gatesim first (cmake --preset bench && cmake --build --preset bench)" >&2; exit 1; }
command -v verilator >/dev/null || { echo "needs verilator (apt-get install -y verilator iverilog)" >&2; exit 1; }
mkdir -p "$WORK"

# seconds: wall and cpu of one run of a command, "WALL CPU". The clock is
# read right around the child (started with posix_spawn), so the timer's own
# start-up is in neither figure; cpu is the child's user + system time.
time_once() {
  python3 - "$WORK/stderr.txt" "$@" <<'PY'
import os, resource, subprocess, sys, time
errors, command = sys.argv[1], sys.argv[2:]
before = resource.getrusage(resource.RUSAGE_CHILDREN)
with open(os.devnull, "wb") as null, open(errors, "wb") as err:
    start = time.perf_counter()
    status = subprocess.run(command, stdout=null, stderr=err).returncode
    wall = time.perf_counter() - start
after = resource.getrusage(resource.RUSAGE_CHILDREN)
if status != 0:
    sys.stderr.write(open(errors, errors="replace").read())
    sys.exit(1)
cpu = after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime
print("%.4f %.4f" % (wall, cpu))
PY
}

median() { python3 -c "import sys; v = sorted(float(x) for x in sys.argv[1:]); print('%.3f' % v[len(v) // 2])" "$@"; }
# ratio A B [DIGITS]: A / B, or "-" when B is 0 (a run too short to time).
ratio() {
  python3 -c "import sys; a, b = float(sys.argv[1]), float(sys.argv[2]); print('%.*f' % (int(sys.argv[3]), a / b) if b > 0 else '-')" "$1" "$2" "${3:-2}"
}

# Prepares NAME: WORK/NAME/ with the circuit file that gatesim imports
# (CIRCUIT), COUNT random vectors from gatesim's own writer (vec_COUNT.vec,
# seed 1) and the same bits for the Verilog peers, one line per vector, where
# run_peers.sh looks for them (peers/vec_COUNT_s1.tbvec).
prepare() {
  local name=$1 count=$2 dir=$WORK/$1
  mkdir -p "$dir/peers"
  if [ -f "$NETLISTS/iscas85/$name.bench" ]; then
    CIRCUIT=$NETLISTS/iscas85/$name.bench
  else
    CIRCUIT=$NETLISTS/epfl/$name.aig
  fi
  "$GATESIM" --import "$CIRCUIT" --count "$count" --seed 1 --random-vectors "$dir/vec_$count.vec"
  { cat "$dir/vec_$count.vec"; echo; } >"$dir/peers/vec_${count}_s1.tbvec"
  # How gatesim takes the circuit in the timed runs.
  LOAD=(--import "$CIRCUIT")
  if [ "$COMPACT" = 1 ]; then
    local bench=$CIRCUIT
    if [ "${CIRCUIT%.aig}" != "$CIRCUIT" ]; then
      bench=$dir/$1.from_aig.bench
      [ -f "$bench" ] || python3 "$BENCH_KIT/aig2bench.py" "$CIRCUIT" "$bench"
    fi
    [ -f "$dir/$1.compact.desc" ] ||
      python3 "$BENCH_KIT/bench2desc.py" --mode compact "$bench" "$dir/$1.compact.desc"
    LOAD=(-l "$dir/$1.compact.desc")
  fi
}

# with_undefined PERCENT IN OUT [IN2 OUT2]: copies of vector files in which
# PERCENT% of the lines (a seeded choice) hold one "x" at a random position;
# the second pair gets the same lines and positions.
with_undefined() {
  [ -f "$3" ] && [ -z "${5:-}" -o -f "${5:-/}" ] && return
  python3 - "$@" <<'PY'
import random, sys
percent, files = float(sys.argv[1]), sys.argv[2:]
first = open(files[0], "rb").read().split(b"\n")
rng = random.Random(2)
chosen = rng.sample(range(len(first)), round(len(first) * percent / 100))
places = {k: rng.randrange(len(first[k])) for k in chosen if first[k]}
for source, target in zip(files[0::2], files[1::2]):
    lines = open(source, "rb").read().split(b"\n")
    for k, p in places.items():
        lines[k] = lines[k][:p] + b"x" + lines[k][p + 1:]
    open(target, "wb").write(b"\n".join(lines))
PY
}

# blocks_share FILE...: the share of vectors that --stats reports in blocks.
blocks_share() {
  "$GATESIM" -q --stats "$@" 2>&1 >/dev/null | python3 -c "
import re, sys
m = re.search(r'(\d+) vectors, .*; (\d+) vectors in blocks', sys.stdin.read())
print('%.1f%%' % (100.0 * int(m.group(2)) / int(m.group(1))) if m and int(m.group(1)) else '-')"
}

declare -a TABLE
for name in "${CIRCUITS[@]}"; do
  dir=$WORK/$name
  echo "== $name: preparing $COUNT vectors" >&2
  prepare "$name" "$COUNT"
  gates=$("$GATESIM" "${LOAD[@]}" -d | python3 -c "import json, sys; print(len(json.load(sys.stdin)['GateList']))")
  if [ "$KEEP" = 1 ] && [ -x "$dir/peers/verilator/obj_dir/sim" ] && [ -f "$dir/peers.log" ]; then
    echo "== $name: reusing the Verilator build of an earlier run" >&2
  else
    echo "== $name: building with Verilator" >&2
    "$BENCH_KIT/peers/run_peers.sh" -p verilator -w "$dir/peers" "$CIRCUIT" "$COUNT" >"$dir/peers.log"
  fi
  build=$(grep "peer=verilator phase=build" "$dir/peers.log" | sed -E 's/.* median_s=([0-9.]+).*/\1/')
  sim=$dir/peers/verilator/obj_dir/sim

  declare -A walls_x=() cpus_x=()
  for p in $XPERCENTS; do with_undefined "$p" "$dir/vec_$COUNT.vec" "$dir/vec_${COUNT}_x$p.vec"; done
  walls_g=() cpus_g=() walls_v=() cpus_v=() walls_d=()
  for ((i = 0; i < RUNS; i++)); do
    for p in $XPERCENTS; do
      read -r w c < <(time_once "$GATESIM" -q "${LOAD[@]}" -o "$dir/out_gatesim_x$p.txt" -r "$dir/vec_${COUNT}_x$p.vec")
      walls_x[$p]+="$w " cpus_x[$p]+="$c "
    done
    read -r w c < <(time_once "$sim" "$dir/peers/vec_${COUNT}_s1.tbvec" "$dir/out_verilator.txt")
    walls_v+=("$w") cpus_v+=("$c")
    read -r w c < <(time_once "$GATESIM" -q "${LOAD[@]}" -o "$dir/out_gatesim.txt" -r "$dir/vec_$COUNT.vec")
    walls_g+=("$w") cpus_g+=("$c")
    # The job's file traffic alone: the vector file copied into an output
    # file of the same size, by a program that does nothing else.
    read -r w c < <(time_once dd "if=$dir/vec_$COUNT.vec" "of=$dir/out_copy.txt" bs=256k status=none)
    walls_d+=("$w")
  done
  if cmp -s "$dir/out_gatesim.txt" "$dir/out_verilator.txt"; then same=identical; else same=DIFFERENT STATUS=1; fi
  g=$(median "${walls_g[@]}") v=$(median "${walls_v[@]}") d=$(median "${walls_d[@]}")
  gc=$(median "${cpus_g[@]}") vc=$(median "${cpus_v[@]}")
  row="| $name | $gates | $COUNT | $g ($gc) | $v ($vc) | $(ratio "$g" "$v") ($(ratio "$gc" "$vc")) | $build | $(ratio "$g" "$(python3 -c "print($v + $build)")" 4) | $same | $d ($(ratio "$d" "$v")) |"
  for p in $XPERCENTS; do
    x=$(median ${walls_x[$p]}) xc=$(median ${cpus_x[$p]})
    row="$row $x ($xc; $(ratio "$x" "$g")x, $(blocks_share "${LOAD[@]}" -o "$dir/out_gatesim_x$p.txt" -r "$dir/vec_${COUNT}_x$p.vec") in blocks) |"
  done

  if [ "$ICARUS" = 1 ]; then
    icount=${ICARUS_VECTORS:-$([ "$name" = multiplier ] && echo 100 || echo 1000)}
    echo "== $name: Icarus Verilog on $icount vectors" >&2
    prepare "$name" "$icount"
    "$BENCH_KIT/peers/run_peers.sh" -p icarus -w "$dir/peers" "$CIRCUIT" "$icount" >"$dir/icarus.log"
    irun=$(grep "peer=icarus phase=run" "$dir/icarus.log" | sed -E 's/.* median_s=([0-9.]+).*/\1/')
    read -r w c < <(time_once "$GATESIM" -q "${LOAD[@]}" -o "$dir/out_gatesim_$icount.txt" -r "$dir/vec_$icount.vec")
    cmp -s "$dir/out_gatesim_$icount.txt" "$dir/peers/out_icarus.txt" && isame=identical || isame=DIFFERENT STATUS=1
    row="$row Icarus $icount vectors: $irun s, gatesim $w s, ratio $(ratio "$w" "$irun"), $isame"
    for p in $XPERCENTS; do
      with_undefined "$p" "$dir/vec_$icount.vec" "$dir/vec_${icount}_x$p.vec" "$dir/peers/vec_${icount}_s1.tbvec" "$dir/vec_${icount}_x$p.tbvec"
      read -r w c < <(time_once vvp -n "$dir/peers/icarus/sim.vvp" "+vec=$dir/vec_${icount}_x$p.tbvec" "+out=$dir/out_icarus_x$p.txt")
      read -r gw c < <(time_once "$GATESIM" -q "${LOAD[@]}" -o "$dir/out_gatesim_${icount}_x$p.txt" -r "$dir/vec_${icount}_x$p.vec")
      row="$row; $p% x: Icarus $w s, gatesim $gw s"
    done
    row="$row |"
  else
    row="$row |"
  fi
  TABLE+=("$row")
  echo "$row" >&2
done

echo
echo "gatesim: $GATESIM, $([ "$COMPACT" = 1 ] && echo "loading compact descriptions" || echo "importing the circuits"); $RUNS runs each, alternating; median wall seconds (cpu seconds)"
echo
header="| circuit | gates | vectors | gatesim s | Verilator run s | ratio gatesim / Verilator | Verilator build s | ratio with build | output | dd copy of the vector file s (ratio to Verilator) |"
rule="|---|---|---|---|---|---|---|---|---|---|"
for p in $XPERCENTS; do
  header="$header gatesim, $p% of lines with one x: s (cpu; vs 0/1, in blocks) |" rule="$rule---|"
done
echo "$header Icarus |"
echo "$rule---|"
printf '%s\n' "${TABLE[@]}"
[ "$STATUS" = 0 ] || echo "gatesim's output differs from Verilator's (DIFFERENT above)" >&2
exit "$STATUS"
