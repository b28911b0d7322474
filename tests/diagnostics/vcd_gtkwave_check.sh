#!/usr/bin/env bash
# Checks that GTKWave's own reader accepts gatesim's waveform: converts the
# adder example's dump to FST and back, and compares the variables and the
# value changes with the original.
set -euo pipefail
gatesim="$1"
examples="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# Every program the check waits for gets 20 s, then fails it with a message.
bounded() {
  local status=0
  timeout -k 5 20 "$@" || status=$?
  [ "$status" -ne 124 ] || echo "vcd_gtkwave_check.sh: $1 did not finish within 20 s" >&2
  return "$status"
}
bounded "$gatesim" -q -l "$examples/adder4/description.txt" --vcd run.vcd -o run.out \
  -r "$examples/adder4/vectors.txt"
# Names with unusual bytes too.
printf "<input id='a b'/><input id='[x]'/><output id='a b'/><gate type='and'><input id='a b'/><output id='q'/></gate>" > odd.txt
printf '10\n01\n' > odd.vec
bounded "$gatesim" -q -l odd.txt --vcd odd.vcd -o odd.out -r odd.vec
for dump in run odd; do
  bounded vcd2fst "$dump.vcd" "$dump.fst" >/dev/null
  bounded fst2vcd "$dump.fst" > "$dump.back.vcd" 2>/dev/null
  # Variables (kind, width, name) and value changes must survive the round trip.
  diff <(grep '^\$var' "$dump.vcd" | awk '{print $2, $3, $5}') \
       <(grep '^\$var' "$dump.back.vcd" | awk '{print $2, $3, $5}')
  # Identifier codes may differ after the round trip: compare by scope and name.
  changes() {
    awk '$1 == "$scope" { scope = $3 }
         $1 == "$var" { names[$4] = names[$4] " " scope "." $5 }
         /^#/ { t = $0; next }
         /^[01x]/ { print t, names[substr($0, 2)], substr($0, 1, 1) }' "$1" | sort
  }
  diff <(changes "$dump.vcd") <(changes "$dump.back.vcd")
done
echo "GTKWave reads both dumps with the same variables and changes"
