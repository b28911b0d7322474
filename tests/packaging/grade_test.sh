#!/usr/bin/env bash
# Runs scripts/grade.sh on three tiny submissions of the bundled example (one
# right, one with a wrong gate, one folder without its description) and
# checks each verdict line, the summary, the joblog and the exit status.
# Usage: grade_test.sh GRADE_SCRIPT GATESIM_BINARY EXAMPLES_FOLDER
set -uo pipefail
grade=$(realpath "$1")
binary=$(realpath "$2")
examples=$(realpath "$3")
if ! command -v parallel >/dev/null; then
  echo "SKIP: GNU parallel is not installed (package parallel)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir -p submissions/carol
cp "$examples/Popis site.txt" submissions/alice.txt
# xor instead of and: 1 xor 1 is 0, so Y becomes 1 where 0 is expected, and
# keeps 1 through the empty last vector.
sed "s/type='and'/type='xor'/" "$examples/Popis site.txt" >submissions/bob.txt
cp "$examples/Vstupy.txt" vectors.txt
printf '0\n0\n' >expected.txt

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

GATESIM=$binary RESULTS=results timeout 60 "$grade" submissions expected.txt vectors.txt >report.txt 2>stderr.txt
status=$?
[ "$status" -eq 1 ] || fail "grade.sh exited with $status, expected 1 (a file problem)"

while read -r pattern; do
  grep -qE "$pattern" report.txt || fail "no line matching '$pattern'"
done <<'EOF'
^0	pass	submissions/alice\.txt	
^3	mismatch	submissions/bob\.txt	.+
^1	file problem	submissions/carol	.*carol/Popis site\.txt
^3 submissions: 1 passed, 1 mismatched, 1 with a file problem, 0 with an error \(details in results\)$
EOF
[ "$(wc -l <report.txt)" -eq 4 ] || fail "report has $(wc -l <report.txt) lines, expected 4"
cmp -s report.txt results/summary || fail "results/summary differs from what was printed"
[ "$(grep -c $'\t' results/joblog)" -eq 4 ] || fail "joblog does not hold a header and three jobs"
[ ! -s stderr.txt ] || fail "grade.sh wrote to standard error: $(cat stderr.txt)"

# Only the passing submission: exit status 0. Only a mismatch: 3.
rm -r submissions/carol submissions/bob.txt
GATESIM=$binary RESULTS=results timeout 60 "$grade" submissions expected.txt vectors.txt >/dev/null
status=$?
[ "$status" -eq 0 ] || fail "all passing: grade.sh exited with $status, expected 0"
sed "s/type='and'/type='or'/; s/type='not'/type='and'/" "$examples/Popis site.txt" >submissions/dave.txt
GATESIM=$binary RESULTS=results timeout 60 "$grade" submissions expected.txt vectors.txt >/dev/null
status=$?
[ "$status" -eq 3 ] || fail "one mismatch: grade.sh exited with $status, expected 3"

GATESIM=$binary timeout 60 "$grade" submissions expected.txt >/dev/null 2>&1
status=$?
[ "$status" -eq 2 ] || fail "two arguments: grade.sh exited with $status, expected 2"

if [ "$failures" -ne 0 ]; then
  echo "$failures grade.sh check(s) failed; report was:"
  cat report.txt
  exit 1
fi
echo "grade.sh cases passed"
