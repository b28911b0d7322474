#!/usr/bin/env bash
# ABC's default .bench after LUT mapping, imported and compared with the
# circuit it came from: every ISCAS-85 circuit and the EPFL adder, bar and
# max, each mapped with `strash; if -K 4` and with `if -K 6`, written by
# `write_bench` (LUT lines), then `gatesim --import MAPPED --reference
# ORIGINAL --test-random 10000`. Prints one line per file and a total;
# exit status 1 when any file does not import or any row differs.
#
#   bench/check_luts.sh [-g GATESIM] [-n ROWS]
#
# The circuits come from NETLISTS (default ../shared/netlists beside the
# checkout); ABC is berkeley-abc from Debian. Work files go to WORK.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
gatesim=$root/build/default/gatesim rows=10000
while getopts g:n: option; do
  case $option in
    g) gatesim=$OPTARG ;;
    n) rows=$OPTARG ;;
    *) exit 2 ;;
  esac
done
netlists=${NETLISTS:-$root/../shared/netlists}
work=${WORK:-$(mktemp -d /tmp/gatesim-luts.XXXXXX)}
abc=$(command -v berkeley-abc || command -v abc)
failed=0 passed=0
circuits=("$netlists"/iscas85/*.bench "$netlists"/epfl/{adder,bar,max}.aig)
for circuit in "${circuits[@]}"; do
  name=$(basename "${circuit%.*}")
  for k in 4 6; do
    mapped=$work/$name.k$k.bench
    read_cmd="read_bench"
    [[ $circuit == *.aig ]] && read_cmd="read_aiger"
    if ! "$abc" -q "$read_cmd $circuit; strash; if -K $k; write_bench $mapped" >/dev/null 2>&1; then
      echo "$name -K $k: abc could not map it"
      failed=$((failed + 1))
      continue
    fi
    luts=$(grep -c ' = LUT ' "$mapped")
    result=$("$gatesim" -q --import "$mapped" --reference "$circuit" --test-random "$rows" 2>&1)
    status=$?
    printf '%-10s -K %s %6d LUTs  exit %d  %s\n' "$name" "$k" "$luts" "$status" "$(tail -1 <<<"$result")"
    if [ "$status" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
  done
done
echo "$passed passed, $failed failed (work in $work)"
[ "$failed" -eq 0 ]
