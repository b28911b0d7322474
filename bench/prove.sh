#!/usr/bin/env bash
# The equivalence proof (`gatesim --prove`) against ABC's `cec` on every
# ISCAS-85 circuit and the EPFL adder, bar and max. Each circuit gives
# MUTANTS copies with one gate's type changed at a random place
# (bench/mutate_bench.py: AND<->OR, NAND<->NOR, XOR<->XNOR) and one copy
# restructured by ABC (`strash; dc2`). Each copy is proved against the
# circuit by gatesim and by `cec`, both timed as whole processes in turn,
# and checked:
#   - gatesim's verdict agrees with cec's, and for circuits of at most 20
#     inputs with `--test-all` (exit 0 or 3);
#   - the share of copies gatesim decides (target 99%; c6288 against its
#     restructured copy must be proved equivalent);
#   - gatesim's total time over cec's (target at most 2);
#   - every row of each counterexample table fails (`--test CEX.tbl`), and
#     the average share of `*` among the inputs of its rows (target half;
#     also shown for circuits of at most 40 inputs, as a row may repeat over
#     at most 20 inputs);
#   - for mutants that differ, where the changed gate stands among the
#     suspects (targets: first in 70%, among the first three in 90%).
# Prints one line per circuit and a summary with PASS or MISS per target;
# exit status 1 on a wrong verdict, a gatesim error or a counterexample
# table with a row that does not fail.
#
#   bench/prove.sh [-g GATESIM] [-m MUTANTS] [-s SEED] [-t SECONDS] [CIRCUIT...]
#
# MUTANTS defaults to 10, SEED to 1 (the same seed makes the same mutants),
# SECONDS (default 600) bounds each run of gatesim and of cec; a run that
# reaches it counts as undecided. CIRCUIT is a name such as c6288 or adder
# (default: all of them). The circuits come from NETLISTS (default
# ../shared/netlists beside the checkout); ABC is berkeley-abc from Debian.
# Work files go to WORK (default a new folder under /tmp) and stay there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
gatesim=$root/build/default/gatesim mutants=10 seed=1 limit=600
while getopts g:m:s:t: option; do
  case $option in
    g) gatesim=$OPTARG ;;
    m) mutants=$OPTARG ;;
    s) seed=$OPTARG ;;
    t) limit=$OPTARG ;;
    *) sed -n '2,31p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
netlists=${NETLISTS:-$root/../shared/netlists}
work=${WORK:-$(mktemp -d /tmp/gatesim-prove.XXXXXX)}
mkdir -p "$work"
[ -x "$gatesim" ] || { echo "prove.sh: no gatesim at $gatesim" >&2; exit 1; }
[ -d "$netlists" ] || { echo "prove.sh: no netlists at $netlists (set NETLISTS)" >&2; exit 1; }
# scripts/setup.sh may still be installing ABC: wait for it up to 20 minutes.
for ((i = 0; i < 120; i++)); do
  command -v berkeley-abc >/dev/null && break
  sleep 10
done
abc=$(command -v berkeley-abc) || { echo "prove.sh: berkeley-abc is not installed" >&2; exit 1; }
if [ $# -eq 0 ]; then
  set -- c17 c432 c499 c880 c1355 c1908 c2670 c3540 c5315 c6288 c7552 adder bar max
fi
results=$work/results.tsv
: >"$results"

# The circuit as .bench: ISCAS-85 as it is, EPFL through ABC's structural
# hashing (AND and NOT gates, so its mutants swap AND and OR).
original_of() {
  local name=$1 dir=$2
  if [ -f "$netlists/iscas85/$name.bench" ]; then
    cp "$netlists/iscas85/$name.bench" "$dir/$name.bench"
  elif [ -f "$netlists/epfl/$name.aig" ]; then
    "$abc" -q "read_aiger $netlists/epfl/$name.aig; strash; write_bench -l $dir/$name.bench" >/dev/null
  else
    echo "prove.sh: no circuit $name in $netlists" >&2
    exit 1
  fi
  echo "$dir/$name.bench"
}

# Wall seconds of the command, from just before it starts to just after it
# is reaped; its exit status goes to $status. Output goes to the log $1.
timed() {
  local log=$1 start end
  shift
  start=$(date +%s%N)
  status=0
  timeout "$limit" "$@" </dev/null >"$log" 2>&1 || status=$?
  end=$(date +%s%N)
  seconds=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", (e - s) / 1e9 }')
}

run_gatesim() {
  rm -f "$base.json" "$base.tbl"
  timed "$base.log" "$gatesim" -q --import "$copy" --reference "$original" --report "$base.json" \
    --report-format json --counterexample "$base.tbl" --prove
  gatesim_status=$status gatesim_seconds=$seconds
}

run_cec() {
  timed "$base.cec" "$abc" -q "cec $original $copy"
  cec_seconds=$seconds
  if grep -q 'NOT EQUIVALENT' "$base.cec"; then cec=differs
  elif grep -q 'Networks are equivalent' "$base.cec"; then cec=equivalent
  else cec=undecided; fi
}

# "checked mismatched status" of `--test TABLE` on NETWORK against the
# original, its messages in LOG; "- - -" when there is no table.
table_test() {
  local network=$1 log=$2 out status=0
  [ -f "$base.tbl" ] || { echo "- - -"; return; }
  "$gatesim" -q --import "$network" --reference "$original" --test "$base.tbl" </dev/null >/dev/null 2>"$log" ||
    status=$?
  out=$(grep -o '[0-9]* rows\? checked, [0-9]* mismatched' "$log" | tail -1)
  [ -n "$out" ] || out="? rows checked, ? mismatched"
  awk -v s="$status" '{ print $1, $4, s }' <<<"$out"
}

# One copy of the circuit: both provers, the exhaustive test where it is
# small enough, the counterexample table on the copy and on the original.
# Appends one line to $results.
prove_case() {
  local kind=$1 changed=$2 turn=$3 exhaustive=- all=0
  base=${copy%.bench}
  if ((turn % 2)); then run_cec; run_gatesim; else run_gatesim; run_cec; fi
  if ((inputs <= 20)); then
    "$gatesim" -q --import "$copy" --reference "$original" --test-all </dev/null >/dev/null 2>&1 || all=$?
    case $all in 0) exhaustive=equivalent ;; 3) exhaustive=differs ;; *) exhaustive=error ;; esac
  fi
  # shellcheck disable=SC2046
  python3 - "$results" "$name" "$inputs" "$kind" "$copy" "$changed" "$gatesim_status" \
    "$gatesim_seconds" "$cec" "$cec_seconds" "$exhaustive" $(table_test "$copy" "$base.test") \
    $(table_test "$original" "$base.test-original") "$base" <<'PY'
import json, os, sys
(results, name, inputs, kind, copy, changed, status, seconds, cec, cec_seconds, exhaustive,
 checked, mismatched, test_status, good_checked, good_mismatched, good_status, base) = sys.argv[1:]
inputs, notes = int(inputs), []
verdict = {"0": "equivalent", "3": "differs", "4": "undecided", "124": "undecided"}.get(status, "error")
if status == "124":
    notes.append("time limit")
test = {}
try:
    tests = json.load(open(base + ".json"))["tests"]
    test = next(t for t in tests if t.get("kind") == "proof")
except (OSError, ValueError, KeyError, StopIteration) as e:
    if status != "124":
        notes.append(f"no proof in the report ({type(e).__name__})")
if test and test.get("verdict") != verdict:
    notes.append(f"exit {status} but the report says {test.get('verdict')}")
wrong = verdict in ("equivalent", "differs") and any(
    other in ("equivalent", "differs") and other != verdict for other in (cec, exhaustive))
# A table must exist exactly when the copy differs, and every row it
# stands for must fail on the copy and pass on the original.
table_ok = "-"
if verdict == "differs" or os.path.exists(base + ".tbl"):
    table_ok = int(verdict == "differs" and checked == mismatched != "0" and test_status == "3"
                   and good_mismatched == "0" and good_status == "0")
    if not table_ok:
        notes.append(f"table: {checked} rows, {mismatched} fail on the copy (exit {test_status}), "
                     f"{good_mismatched} on the original (exit {good_status})")
        if checked == "?" and os.path.exists(base + ".test"):
            notes.append(open(base + ".test").readline().strip()[:200])
stars, rows = 0.0, 0
cex = test.get("counterexample") or {}
for row in cex.get("rows", []):
    stars += row.count("*") / inputs
    rows += 1
if verdict == "differs" and os.path.exists(base + ".tbl"):
    lines = []
    for line in open(base + ".tbl"):
        words = line.split()
        words = words[:next((i for i, w in enumerate(words) if w.startswith("#")), len(words))]
        if words:
            lines.append([w[1:-1] if len(w) > 1 and w[0] == w[-1] == "'" else w for w in words])
    # `=NAME` columns (inputs that are outputs too) check nothing: leave them out.
    if lines:
        kept = [i for i, w in enumerate(lines[0]) if not w.startswith("=")]
        lines = [[words[i] for i in kept if i < len(words)] for words in lines]
    if lines and (lines[0] != cex.get("inputs") or ["".join(r) for r in lines[1:]] != cex.get("rows")):
        notes.append("the table and the report's counterexample differ")
    if lines and len(lines[0]) != inputs:
        notes.append(f"the table sets {len(lines[0])} of {inputs} inputs")
rank = "-"
if kind == "mutant" and verdict == "differs":
    outputs = [g.get("output") for g in test.get("suspect_gates", [])]
    wanted = {changed, changed + ".or", changed + ".xor"}
    rank = next((i + 1 for i, o in enumerate(outputs) if o in wanted), 0)
    if [g.get("gate") for g in test.get("suspect_gates", [])] != test.get("suspects"):
        notes.append("suspects and suspect_gates list different gates")
fields = [name, inputs, kind, copy, changed, verdict, seconds, cec, cec_seconds, exhaustive,
          int(wrong), table_ok, f"{stars:.6f}", rows, rank, "; ".join(notes)]
with open(results, "a") as f:
    f.write("\t".join(str(x) for x in fields) + "\n")
if wrong or notes:
    print(f"  {os.path.basename(copy)}: gatesim {verdict}, cec {cec}, exhaustive {exhaustive}"
          + (" WRONG" if wrong else "") + "".join(f"; {n}" for n in notes))
PY
}

# Figures of the lines of $results for CIRCUIT, or the summary without one.
figures() {
  python3 - "$results" "$@" <<'PY'
import sys
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1])]
only = sys.argv[2] if len(sys.argv) > 2 else None
cases = [r for r in rows if only in (None, r[0])]
decided = [r for r in cases if r[5] in ("equivalent", "differs")]
compared = [r for r in decided if r[7] in ("equivalent", "differs") or r[9] in ("equivalent", "differs")]
wrong = sum(int(r[10]) for r in cases)
errors = sum(r[5] == "error" for r in cases)
gatesim_s, cec_s = sum(float(r[6]) for r in cases), sum(float(r[8]) for r in cases)
ratio = gatesim_s / cec_s if cec_s else float("inf")
tables = [r for r in cases if r[11] != "-"]
tables_ok = sum(int(r[11]) for r in tables)
def star_share(subset):
    n = sum(int(r[13]) for r in subset)
    return (sum(float(r[12]) for r in subset) / n if n else float("nan")), n
stars, star_rows = star_share(cases)
small_stars, small_rows = star_share([r for r in cases if int(r[1]) <= 40])
ranked = [int(r[14]) for r in cases if r[14] != "-"]
first = sum(k == 1 for k in ranked)
top3 = sum(1 <= k <= 3 for k in ranked)
def share(k, n):
    return k / n if n else float("nan")
if only:
    print(f"{only:<8} {len(cases):3d} cases  agree {len(compared) - wrong}/{len(compared)}"
          f"  decided {len(decided)}/{len(cases)}  gatesim {gatesim_s:7.2f} s  cec {cec_s:7.2f} s"
          f"  ratio {ratio:5.2f}  tables {tables_ok}/{len(tables)}  stars {stars:.2f} ({star_rows} rows)"
          f"  changed gate first {first}/{len(ranked)}, top 3 {top3}/{len(ranked)}")
    sys.exit(0)
def line(text, ok):
    print(f"{text:<74} {'PASS' if ok else 'MISS'}")
c6288 = [r for r in cases if r[0] == "c6288" and r[2] == "restructured"]
print(f"summary: {len(cases)} cases, {len({r[0] for r in cases})} circuits")
line(f"wrong verdicts {wrong} (of {len(compared)} compared), gatesim errors {errors}", wrong == 0 and errors == 0)
line(f"decided {len(decided)}/{len(cases)} = {100 * share(len(decided), len(cases)):.1f}% (target >= 99%)",
     share(len(decided), len(cases)) >= 0.99)
if c6288:
    line(f"c6288 against its restructured copy: {c6288[0][5]} (target equivalent)", c6288[0][5] == "equivalent")
line(f"time gatesim {gatesim_s:.2f} s, cec {cec_s:.2f} s, ratio {ratio:.2f} (target <= 2)", ratio <= 2)
line(f"counterexample tables failing on every row {tables_ok}/{len(tables)}", tables_ok == len(tables))
line(f"share of * in counterexample rows {stars:.2f} over {star_rows} rows (target >= 0.5)", stars >= 0.5)
line(f"  the same, circuits of at most 40 inputs: {small_stars:.2f} over {small_rows} rows", small_stars >= 0.5)
line(f"changed gate first among the suspects {first}/{len(ranked)} = {100 * share(first, len(ranked)):.0f}%"
     " (target >= 70%)", share(first, len(ranked)) >= 0.7)
line(f"changed gate among the first three {top3}/{len(ranked)} = {100 * share(top3, len(ranked)):.0f}%"
     " (target >= 90%)", share(top3, len(ranked)) >= 0.9)
notes = [r for r in cases if r[15]]
if notes:
    print(f"{len(notes)} cases with notes (see {sys.argv[1]}, last column)")
sys.exit(1 if wrong or errors or tables_ok != len(tables) else 0)
PY
}

for name in "$@"; do
  dir=$work/$name
  mkdir -p "$dir"
  original=$(original_of "$name" "$dir")
  inputs=$(grep -c '^ *INPUT(' "$original")
  turn=0
  while IFS=$'\t' read -r copy changed _; do
    prove_case mutant "$changed" $((turn++))
  done < <(python3 "$root/bench/mutate_bench.py" "$original" "$mutants" "$seed" "$dir")
  copy=$dir/$name.restructured.bench
  "$abc" -q "read_bench $original; strash; dc2; write_bench -l $copy" >/dev/null
  prove_case restructured - $((turn++))
  figures "$name"
done
echo "work in $work"
figures
