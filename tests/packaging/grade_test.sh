#!/usr/bin/env bash
# Runs scripts/grade.sh on tiny submissions of the bundled example: right
# ones, ones with a wrong gate, a folder without its description, and names
# that break a line-per-name pipeline (a line feed, a blank, a quote, a
# leading "-", a UTF-8 character cut short, a byte that is not UTF-8, a
# character that prints nothing). Checks that each verdict line belongs to
# its submission and shows its name as gatesim does, the summary, the joblog
# and the exit status; that a results folder that already holds someone's
# files, also through a symbolic link, is refused and left as it was; and
# that Ctrl-C ends the grading by its signal without verdicts. Grading by
# name (--table, --reference) writes grades.csv, JUnit reports and feedback.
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
# In a UTF-8 locale, read -d '' swallows the NUL after a name that ends in a
# cut character, and with it the next name.
right $'cut\xe2\x80'
wrong $'cut\xff.txt'
right 'café.txt'
right $'line\xe2\x80\xa8sep.txt'
cp "$examples/Vstupy.txt" vectors.txt
printf '0\n0\n' >expected.txt

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
grade() { GATESIM=$binary LC_ALL=C.UTF-8 timeout 60 "$grade" "$@"; }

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
0	pass	submissions/café.txt	gatesim: expected.txt: 2 vectors compared, 0 mismatched
0	pass	$'submissions/cut\xe2\x80'	gatesim: expected.txt: 2 vectors compared, 0 mismatched
3	mismatch	$'submissions/cut\xff.txt'	gatesim: expected.txt: 2 vectors compared, 2 mismatched
0	pass	$'submissions/line\xe2\x80\xa8sep.txt'	gatesim: expected.txt: 2 vectors compared, 0 mismatched
3	mismatch	'submissions/it'\''s.txt'	gatesim: expected.txt: 2 vectors compared, 2 mismatched
3	mismatch	$'submissions/new\nline.txt'	gatesim: expected.txt: 2 vectors compared, 2 mismatched
0	pass	'submissions/two words.txt'	gatesim: expected.txt: 2 vectors compared, 0 mismatched
11 submissions: 6 passed, 4 mismatched, 1 with a file problem, 0 with an error (details in results)
EOF
[ "$(wc -l <report.txt)" -eq 12 ] || fail "report has $(wc -l <report.txt) lines, expected 12"
cmp -s report.txt results/summary || fail "results/summary differs from what was printed"
[ "$(grep -c $'\t' results/joblog)" -eq 12 ] || fail "joblog does not hold a header and eleven jobs"
[ ! -s stderr.txt ] || fail "grade.sh wrote to standard error: $(cat stderr.txt)"
# Line N of results/submissions is the submission of N.out and N.err.
n=$(grep -nxF "\$'submissions/new\\nline.txt'" results/submissions | cut -d: -f1)
if [ -z "$n" ] || ! grep -q '2 mismatched' "results/$n.err"; then
  fail "results/submissions does not name the line feed's submission on the line of its N.err"
fi

# Only passing submissions: exit status 0. Only a mismatch: 3. Each run
# into a folder of its own.
rm -r submissions/carol submissions/bob.txt submissions/*line.txt submissions/it* submissions/cut*
RESULTS=passed grade submissions expected.txt vectors.txt >/dev/null
status=$?
[ "$status" -eq 0 ] || fail "all passing: grade.sh exited with $status, expected 0"
sed "s/type='and'/type='or'/; s/type='not'/type='and'/" "$examples/Popis site.txt" >submissions/dave.txt
RESULTS=mismatched grade submissions expected.txt vectors.txt >/dev/null
status=$?
[ "$status" -eq 3 ] || fail "one mismatch: grade.sh exited with $status, expected 3"

# By name: one table grades networks built differently (A and B are inputs
# of a NAND, of two inverters and an or, or of an imported .bench NAND); a
# CSV line, a JUnit report and a feedback text per submission. A name with a
# double quote is doubled in the CSV.
mkdir byname
cp "$examples/Popis site.txt" byname/alice.txt
sed "s/type='and'/type='xor'/" "$examples/Popis site.txt" >byname/bob.txt
printf '%s\n' "<output id='Y'/>" "<gate type='not'>" "<input id='A'/>" "<output id='nA'/>" \
  "</gate>" "<gate type='not'>" "<input id='B'/>" "<output id='nB'/>" "</gate>" \
  "<gate type='or'>" "<input id='nA'/>" "<input id='nB'/>" "<output id='Y'/>" "</gate>" \
  >'byname/de "morgan".txt'
printf 'INPUT(A)\nINPUT(B)\nOUTPUT(Y)\nY = NAND(A, B)\n' >byname/nand.bench
printf '# NAND\nA B Y\n0 0 1\n0 1 1\n1 0 1\n1 1 0\n' >table.txt
RESULTS=tabled grade byname --table table.txt >report.txt 2>stderr.txt
status=$?
[ "$status" -eq 3 ] || fail "--table: grade.sh exited with $status, expected 3"
printf '%s\n' 'submission,verdict,score,first failing row' \
  '"byname/alice.txt","pass",1.0000,""' \
  "\"byname/bob.txt\",\"mismatch\",0.2500,\"table.txt:4: row 2 (A=0 B=1): output 'Y' expected 1, got 0\"" \
  "\"'byname/de \"\"morgan\"\".txt'\",\"pass\",1.0000,\"\"" \
  '"byname/nand.bench","pass",1.0000,""' >expected.csv
cmp -s expected.csv tabled/grades.csv || fail "--table: grades.csv is $(cat tabled/grades.csv)"
grep -q '<testsuite name="table.txt" tests="4" failures="3"' tabled/2.xml ||
  fail "--table: no JUnit report of bob's 3 failing rows: $(cat tabled/2.xml)"
grep -qxF "table.txt:6: row 4 (A=1 B=1): output 'Y' expected 0, got 1" tabled/2.feedback ||
  fail "--table: bob's feedback lacks a failing row: $(cat tabled/2.feedback)"
# An output that stays undefined: the feedback says why.
printf 'A B Y\nx 1 0\n' >undefined.txt
RESULTS=undefined grade byname --table undefined.txt >/dev/null 2>&1
grep -q "^  why: output 'Y' is undefined: gate 2 (not) waits for 'M'" undefined/1.feedback ||
  fail "an undefined output: the feedback does not say why: $(cat undefined/1.feedback)"
# Against a reference network: every value of A and B, or random ones.
RESULTS=referenced grade byname --reference byname/alice.txt >report.txt 2>&1
status=$?
[ "$status" -eq 3 ] || fail "--reference: grade.sh exited with $status, expected 3"
grep -qF "\"byname/bob.txt\",\"mismatch\",0.2500,\"byname/alice.txt: row 2 (A=0 B=1): output 'Y' expected 1 (the reference), got 0\"" referenced/grades.csv ||
  fail "--reference: grades.csv is $(cat referenced/grades.csv)"
GRADE_RANDOM=20 RESULTS=random grade byname --reference byname/alice.txt >/dev/null 2>&1
grep -q "20 rows checked" random/summary || fail "GRADE_RANDOM=20: $(cat random/summary)"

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

# The same folder behind a symbolic link: find does not look into a link
# unless told to.
ln -s teacher linked
RESULTS=linked grade submissions expected.txt vectors.txt >out.txt 2>err.txt
status=$?
[ "$status" -eq 1 ] || fail "a link to a folder with foreign files: grade.sh exited with $status, expected 1"
[ "$before" = "$(listing)" ] || fail "a link to a folder with foreign files: the folder was changed"

# Ctrl-C while a run hangs (on a FIFO that nobody writes): the terminal
# sends SIGINT to the whole job, so grade.sh runs as a job of its own.
mkdir slow
mkfifo slow/hang.txt
set -m
RESULTS=cut GATESIM=$binary LC_ALL=C.UTF-8 "$grade" slow expected.txt vectors.txt >out.txt 2>err.txt &
job=$!
set +m
for _ in $(seq 200); do [ -e cut/1.err ] && break; sleep 0.1; done
kill -INT -- "-$job"
for _ in $(seq 300); do kill -0 "$job" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$job" 2>/dev/null; then
  kill -KILL -- "-$job"
  fail "grade.sh still ran 30 s after Ctrl-C"
fi
wait "$job"
status=$?
exec 3<>slow/hang.txt 3>&- # a run left waiting on the FIFO would end
[ "$status" -eq 130 ] || fail "Ctrl-C: grade.sh exited with $status, expected 130 (SIGINT)"
if [ -s out.txt ] || [ -e cut/summary ]; then fail "Ctrl-C: grade.sh still gave verdicts: $(cat out.txt)"; fi
grep -q "^grade.sh: interrupted" err.txt || fail "Ctrl-C: no message says the grading was interrupted: $(cat err.txt)"

grade submissions expected.txt >/dev/null 2>&1
status=$?
[ "$status" -eq 2 ] || fail "two arguments: grade.sh exited with $status, expected 2"

if [ "$failures" -ne 0 ]; then
  echo "$failures grade.sh check(s) failed; report was:"
  cat report.txt
  exit 1
fi
echo "grade.sh cases passed"
