#!/usr/bin/env bash
# The table test pipeline as whole processes: wall time and peak memory of
#   - a 10-bit adder (20 inputs) tested by a table of 1,048,576 explicit rows,
#     against the same rows written as one row of '*';
#   - --test-random against a reference with 10^4, 10^6 and 10^7 rows (the
#     memory stays flat when rows are made and checked a piece at a time);
#   - a test with and without --explain;
#   - scripts/grade.sh grading three correct copies of the adder against it
#     over all 2^20 rows (grading costs what the test costs: no --explain
#     for a submission that passes).
# With -b BASELINE (another build's gatesim) each figure is also taken for
# it, in the same run, and the ratio printed.
#
#   bench/pipelines.sh [-g GATESIM] [-b BASELINE] [-r RUNS]
#
# Times are the median of RUNS (3) runs; memory is the largest peak
# resident set of those runs (/usr/bin/time). Work files go to WORK
# (default a new folder under /tmp).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
gatesim=$root/build/default/gatesim baseline="" runs=3
while getopts g:b:r: option; do
  case $option in
    g) gatesim=$OPTARG ;;
    b) baseline=$OPTARG ;;
    r) runs=$OPTARG ;;
    *) exit 2 ;;
  esac
done
work=${WORK:-$(mktemp -d /tmp/gatesim-pipelines.XXXXXX)}
mkdir -p "$work"
cd "$work"

# A ripple-carry adder of 10 bits: a[10] + b[10] -> s[10] and c10.
python3 - <<'PY'
bits = 10
text = []
def gate(kind, ins, out):
    text.append("<gate type='%s'>" % kind)
    text.extend("<input id='%s'/>" % n for n in ins)
    text.append("<output id='%s'/>" % out)
    text.append("</gate>")
for i in range(bits):
    text.append("<output id='s%d'/>" % i)
text.append("<output id='c%d'/>" % bits)
carry = None
for i in range(bits):
    a, b = "a%d" % i, "b%d" % i
    if carry is None:
        gate("xor", [a, b], "s%d" % i)
        gate("and", [a, b], "c1")
    else:
        gate("xor", [a, b], "p%d" % i)
        gate("xor", ["p%d" % i, carry], "s%d" % i)
        gate("and", [a, b], "g%d" % i)
        gate("and", ["p%d" % i, carry], "t%d" % i)
        gate("or", ["g%d" % i, "t%d" % i], "c%d" % (i + 1))
    carry = "c%d" % (i + 1)
open("adder10.txt", "w").write("\n".join(text) + "\n")
with open("explicit.tbl", "w") as out:
    out.write("a[10] b[10] s[10] c10\n")
    for a in range(1024):
        for b in range(1024):
            s = a + b
            out.write("%d %d %d %d\n" % (a, b, s & 1023, s >> 10))
open("star.tbl", "w").write("a[10] b[10] s[10] c10\n* * (a+b) ((a+b)>>10)\n")
PY

# "SECONDS PEAK_KB": the median time and the largest peak of RUNS runs.
measure() {
  local times=() peak=0 line
  for _ in $(seq "$runs"); do
    /usr/bin/time -o time.txt -f '%e %M' "$@" >/dev/null 2>&1 || true
    line=$(tail -1 time.txt)
    times+=("${line% *}")
    [ "${line#* }" -gt "$peak" ] && peak=${line#* }
  done
  printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")" "$peak"
}

row() {
  local name=$1
  shift
  local mine theirs
  mine=$(measure "$gatesim" "$@")
  if [ -n "$baseline" ]; then
    theirs=$(measure "$baseline" "$@")
    awk -v n="$name" -v m="$mine" -v t="$theirs" 'BEGIN {
      split(m, a, " "); split(t, b, " ");
      printf "%-34s %8.2f s %9.1f MB   baseline %8.2f s %9.1f MB   time x%.1f, memory x%.1f\n",
        n, a[1], a[2] / 1024, b[1], b[2] / 1024, (a[1] > 0 ? b[1] / a[1] : 0), b[2] / a[2] }'
  else
    awk -v n="$name" -v m="$mine" 'BEGIN { split(m, a, " ");
      printf "%-34s %8.2f s %9.1f MB\n", n, a[1], a[2] / 1024 }'
  fi
}

echo "gatesim: $gatesim${baseline:+; baseline: $baseline}; median of $runs runs; work in $work"
row "explicit table, 1048576 lines" -q -l adder10.txt -o out.txt -t explicit.tbl
row "star table, 1048576 rows" -q -l adder10.txt -o out.txt -t star.tbl
for rows in 10000 1000000 10000000; do
  row "--test-random $rows" -q -l adder10.txt --reference adder10.txt --test-random "$rows"
done
row "--test-all (20 inputs)" -q -l adder10.txt --reference adder10.txt --test-all
row "--test-all --explain (20 inputs)" -q --explain -l adder10.txt --reference adder10.txt --test-all
mkdir -p submissions
for name in alice bob carol; do cp adder10.txt "submissions/$name.txt"; done
rm -rf grade-results
/usr/bin/time -o time.txt -f '%e' env GATESIM="$gatesim" "$root/scripts/grade.sh" submissions/ \
  --reference adder10.txt >/dev/null 2>&1 || true
grading=$(tail -1 time.txt)
printf '%-34s %8.2f s   (3 submissions, 2^20 rows each)\n' "grade.sh --reference" "$grading"
