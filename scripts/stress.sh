#!/usr/bin/env bash
# Stress runs of the gatesim command on generated files, timed as whole runs
# (wall time and peak memory from /usr/bin/time). Every case also checks its
# result, so the script fails if a case gives a wrong answer.
#
#   scripts/stress.sh                 every case at the sizes in the README
#   GATES=100000 VECTOR_BYTES=1000000000 CHAINS="1000 10000" scripts/stress.sh
#
# The files go to a scratch folder under /tmp (TMPDIR) that is removed at the
# end; the vector case needs VECTOR_BYTES free there.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

GATES="${GATES:-1000000}"                    # gates in the large description
VALUE_BYTES="${VALUE_BYTES:-100000000}"      # a value without its closing "'"
OPENS="${OPENS:-1000000}"                    # "<" in a row
SAMPLE_BYTES="${SAMPLE_BYTES:-100000000}"    # the vector files compared with it
VECTOR_BYTES="${VECTOR_BYTES:-5000000000}"   # the large vector file
CHAINS="${CHAINS:-1000 3000 10000}"          # gates chained in reverse order

command -v /usr/bin/time >/dev/null || { echo "stress.sh needs GNU time (package 'time')" >&2; exit 2; }
cmake --preset default >/dev/null
cmake --build --preset default --target gatesim -j2 >/dev/null
gatesim="$root/build/default/gatesim"

work="$(mktemp -d "${TMPDIR:-/tmp}/gatesim-stress-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"

# measure LABEL COMMAND...: runs the command, prints its wall time and peak
# resident memory.
measure() {
  local label="$1"
  shift
  /usr/bin/time -f '%e %M' -o time.txt "$@"
  read -r seconds kilobytes <time.txt
  printf '%-58s %9s s %7s MB\n' "$label" "$seconds" "$((kilobytes / 1024))"
}

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# A chain of not gates s0 -> s1 -> ... -> sN, listed in driving order
# (forward) or in reverse; the one output is sN.
chain() {
  awk -v n="$1" -v order="$2" 'BEGIN {
    printf "<output id=\047s%d\047/>\n", n
    for (k = 0; k < n; k++) {
      i = order == "forward" ? k : n - 1 - k
      printf "<gate type=\047not\047><input id=\047s%d\047/><output id=\047s%d\047/></gate>\n", i, i + 1
    }
  }'
}

# One vector for a chain: s0 = 1, every other gate input undefined. The
# inputs are listed in file order, so s0 comes last in a reversed chain.
chain_vector() {
  awk -v n="$1" -v order="$2" 'BEGIN {
    if (order == "forward") printf "1"
    for (i = 1; i < n; i++) printf "x"
    if (order != "forward") printf "1"
  }'
}

megabytes() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.0f MB", b / 1e6 }'; }

# The output of a chain of n inverters fed with 1.
parity() { echo $(($1 % 2 == 0 ? 1 : 0)); }

echo "case                                                        wall time    peak RSS"

# 1. A large description: load, one vector through every gate, dump.
chain "$GATES" forward >gates.txt
chain_vector "$GATES" forward >gates.vec
measure "$GATES gates ($(megabytes gates.txt)): load and run one vector" \
  "$gatesim" -q -l gates.txt -o gates.out -r gates.vec
[ "$(cat gates.out)" = "$(parity "$GATES")" ] || fail "large description gave $(cat gates.out)"
measure "$GATES gates: load and dump the tables as JSON" \
  sh -c "'$gatesim' -l gates.txt -d >gates.json"
grep -q "\"s$GATES\": -1" gates.json || fail "dump lacks s$GATES"
rm -f gates.*

# 2. A value that never closes: the element adds nothing.
{ printf "<input id='"; head -c "$VALUE_BYTES" /dev/zero | tr '\0' 'a'; } >value.txt
measure "value of $((VALUE_BYTES / 1000000)) MB without a closing quote: load and dump" \
  sh -c "'$gatesim' -l value.txt -d >value.json"
grep -q '"Signals": {}' value.json || fail "unclosed value added a signal"
rm -f value.*

# 3. "<" in a row: each takes the next as its letter; after an even number
#    the element that follows is read as usual.
{ head -c "$OPENS" /dev/zero | tr '\0' '<'; printf "<input id='A'/>"; } >opens.txt
measure "$OPENS \"<\" in a row, then an input element: load and dump" \
  sh -c "'$gatesim' -l opens.txt -d >opens.json"
expected='"Signals": {}'
[ $((OPENS % 2)) -eq 0 ] && expected='"A": -1'
grep -q "$expected" opens.json || fail "\"<\" in a row: expected $expected"
rm -f opens.*

# 4. Large vector files. Through the 4-bit adder (40 characters and a line
#    end per vector) the sums are checked; through the two-gate example the
#    output goes into a FIFO that only counts lines, so that the largest file
#    needs no room for its output. Memory must not grow with the file.
adder="$root/examples/adder4"
block="$(cat "$adder/vectors.txt")"$'\n'
for ((i = 0; i < 500; i++)); do printf '%s' "$block"; done >block.vec
while cat block.vec; do :; done | head -c "$SAMPLE_BYTES" >big.vec || true
measure "vector file of $((SAMPLE_BYTES / 1000000)) MB, 4-bit adder (20 gates)" \
  "$gatesim" -q -l "$adder/description.txt" -o big.out -r big.vec
lines="$(wc -l <big.out)"
[ "$lines" -eq $(((SAMPLE_BYTES + 1 + 40) / 41)) ] || fail "adder: wrong line count"
whole=$((lines - 1 < 512 ? lines - 1 : 512))  # the last vector may be cut off
cmp -s <(head -n "$whole" big.out) <(head -n "$whole" "$adder/expected.txt") || fail "adder sums differ"
rm -f block.vec big.vec big.out

for ((i = 0; i < 100000; i++)); do printf '110\n011\n101\n000\n'; done >block.vec
mkfifo out.fifo
for bytes in "$SAMPLE_BYTES" "$VECTOR_BYTES"; do
  while cat block.vec; do :; done | head -c "$bytes" >big.vec || true
  wc -l <out.fifo >lines.txt &
  measure "vector file of $((bytes / 1000000)) MB, example network (2 gates)" \
    "$gatesim" -q -l "$root/examples/Popis site.txt" -o out.fifo -r big.vec
  wait
  [ "$(cat lines.txt)" -eq $(((bytes + 1 + 3) / 4)) ] || fail "$bytes bytes: wrong line count"
  rm -f big.vec
done
rm -f block.vec out.fifo lines.txt

# 5. Chains listed in reverse: every pass defines one more gate, so one
#    vector takes N passes over N gates.
for n in $CHAINS; do
  chain "$n" reverse >reverse.txt
  chain_vector "$n" reverse >reverse.vec
  measure "$n gates chained in reverse: one vector, $n passes" \
    "$gatesim" -q -l reverse.txt -o reverse.out -r reverse.vec
  [ "$(cat reverse.out)" = "$(parity "$n")" ] || fail "reverse chain of $n gave $(cat reverse.out)"
  rm -f reverse.*
done
