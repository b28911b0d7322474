#!/usr/bin/env bash
# Runs scripts/grade.sh on tiny submissions of the bundled example: right
# ones, ones with a wrong gate, a folder without its description, and names
# that break a line-per-name pipeline (a line feed, a blank, a quote, a
# leading "-"). Checks that each verdict line belongs to its submission, the
# summary, the joblog and the exit status; and that a results folder that
# already holds someone's files is refused and left as it was.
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
right() { cp "$examples/Popis site.txt" "submissions/$1"; }
# xor instead of and: 1 xor 1 is 0, so Y becomes 1 where 0 is expected, and
# keeps 1 through the empty last vector.
wrong() { sed "s/type='and'/type='xor'/" "$examples/Popis site.txt" >"submissions/$1"; }
mkdir -p submissions/carol
right alice.txt
wrong bob.txt
wrong $'new\nline.txt'
right 'two words.txt'
wrong "it's.txt"
right -dash.txt
cp "$examples/Vstupy.txt" vectors.txt
printf '0\n0\n' >expected.txt

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
grade() { GATESIM=$binary timeout 60 "$grade" "$@"; }

RESULTS=results grade submissions expected.txt vectors.txt >report.txt 2>stderr.txt
status=$?
[ "$status" -eq 1 ] || fail "grade.sh exited with $status, expected 1 (a file problem)"

while IFS= read -r line; do
  grep -qxF -- "$line" report.txt || fail "no report line '$line'"
done <<'EOF'
0	pass	submissions/-dash.txt	gatesim: expected.txt: 2 vectors compared, 0 mismatched
0	pass	submissions/alice.txt	gatesim: expected.txt: 2 vectors compared, 0 mismatched
3	mismatch	submissions/bob.txt	gatesim: expected.txt: 2 vectors compared, 2 mismatched
1	file problem	submissions/carol	gatesim: 'submissions/carol/Popis site.txt': No such file or directory
3	mismatch	'submissions/it'\''s.txt'	gatesim: expected.txt: 2 vectors compared, 2 mismatched
3	mismatch	$'submissions/new\nline.txt'	gatesim: expected.txt: 2 vectors compared, 2 mismatched
0	pass	'submissions/two words.txt'	gatesim: expected.txt: 2 vectors compared, 0 mismatched
7 submissions: 3 passed, 3 mismatched, 1 with a file problem, 0 with an error (details in results)
EOF
[ "$(wc -l <report.txt)" -eq 8 ] || fail "report has $(wc -l <report.txt) lines, expected 8"
cmp -s report.txt results/summary || fail "results/summary differs from what was printed"
[ "$(grep -c $'\t' results/joblog)" -eq 8 ] || fail "joblog does not hold a header and seven jobs"
[ ! -s stderr.txt ] || fail "grade.sh wrote to standard error: $(cat stderr.txt)"
# Line N of results/submissions is the submission of N.out and N.err.
n=$(grep -nxF "\$'submissions/new\\nline.txt'" results/submissions | cut -d: -f1)
if [ -z "$n" ] || ! grep -q '2 mismatched' "results/$n.err"; then
  fail "results/submissions does not name the line feed's submission on the line of its N.err"
fi

# Only passing submissions: exit status 0. Only a mismatch: 3. Each run
# into a folder of its own.
rm -r submissions/carol submissions/bob.txt submissions/*line.txt submissions/it*
RESULTS=passed grade submissions expected.txt vectors.txt >/dev/null
status=$?
[ "$status" -eq 0 ] || fail "all passing: grade.sh exited with $status, expected 0"
sed "s/type='and'/type='or'/; s/type='not'/type='and'/" "$examples/Popis site.txt" >submissions/dave.txt
RESULTS=mismatched grade submissions expected.txt vectors.txt >/dev/null
status=$?
[ "$status" -eq 3 ] || fail "one mismatch: grade.sh exited with $status, expected 3"

# A results folder that holds someone else's files (the teacher's folder,
# with marks.out and a summary of their own): refused, and nothing in it
# changed, removed or added.
mkdir teacher
printf 'alice 10\n' >teacher/marks.out
printf 'by hand\n' >teacher/summary
listing() { find teacher -printf '%p %s %T@\n' | sort; }
before=$(listing)
(cd teacher && RESULTS=. grade ../submissions ../expected.txt ../vectors.txt) >out.txt 2>err.txt
status=$?
[ "$status" -eq 1 ] || fail "a results folder with foreign files: grade.sh exited with $status, expected 1"
[ "$before" = "$(listing)" ] || fail "a results folder with foreign files was changed"
[ ! -s out.txt ] || fail "a refused results folder still printed a report"
grep -q "^grade.sh: \.: .*not an empty folder" err.txt || fail "no message names the results folder: $(cat err.txt)"

grade submissions expected.txt >/dev/null 2>&1
status=$?
[ "$status" -eq 2 ] || fail "two arguments: grade.sh exited with $status, expected 2"

if [ "$failures" -ne 0 ]; then
  echo "$failures grade.sh check(s) failed; report was:"
  cat report.txt
  exit 1
fi
echo "grade.sh cases passed"
