#!/usr/bin/env bash
# Runs scripts/grade.sh on tiny submissions of the bundled example: right
# ones, ones with a wrong gate, a folder without its description, files
# that are no regular file (a link to /dev/zero, a FIFO, a folder where the
# description should be), and names that break a line-per-name pipeline (a
# line feed, a blank, a quote, a leading "-", a UTF-8 character cut short, a
# byte that is not UTF-8, a character that prints nothing). Checks that each
# verdict line belongs to its submission and shows its name as gatesim
# does, the summary, the joblog and the exit status; that folders named
# with a leading "#" or "~" grade; that a results folder that already holds
# someone's files, also through a symbolic link, is refused and left as it
# was; that the teacher's own mistakes are refused before anything runs;
# that each run gets its memory limit; and that Ctrl-C ends the grading by
# its signal without verdicts. Grading by name (--table, --reference) writes
# grades.csv, JUnit reports that parse (also for a file problem), and
# feedback, running --explain only for what the feedback explains.
# Usage: grade_test.sh GRADE_SCRIPT GATESIM_BINARY EXAMPLES_FOLDER
set -uo pipefail
grade=$(realpath "$1")
binary=$(realpath "$2")
examples=$(realpath "$3")
if ! command -v parallel >/dev/null; then
  echo "SKIP: GNU parallel is not installed (package parallel)"
  exit 77
fi
# A sanitizer's gatesim reserves terabytes of address space: no limit fits.
if grep -q __asan_init "$binary"; then export GRADE_MEMORY=unlimited; fi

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
# Read, /dev/zero would fill memory until the time limit, and a FIFO wait.
ln -s /dev/zero submissions/zero.txt
mkfifo submissions/fifo.txt
mkdir -p 'submissions/dan/Popis site.txt'
cp "$examples/Vstupy.txt" vectors.txt
printf '0\n0\n' >expected.txt

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# run_with=COMMAND before grade runs COMMAND as gatesim.
grade() { GATESIM=${run_with:-$binary} LC_ALL=C.UTF-8 timeout 60 "$grade" "$@"; }
# with_settings 'NAME=VALUE...' COMMAND... runs COMMAND with those settings.
with_settings() {
  local assignments
  read -ra assignments <<<"$1"
  shift
  (if [ "${#assignments[@]}" -gt 0 ]; then export "${assignments[@]}"; fi && "$@")
}
# A gatesim that notes each run's address space limit and options.
cat >logged <<EOF
#!/bin/sh
echo "\$(ulimit -v) \$*" >>"$work/runs.log"
exec "$binary" "\$@"
EOF
chmod +x logged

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
1	file problem	submissions/dan	grade.sh: 'submissions/dan/Popis site.txt': a folder, not a regular file
1	file problem	submissions/fifo.txt	grade.sh: submissions/fifo.txt: a FIFO, not a regular file
1	file problem	submissions/zero.txt	grade.sh: submissions/zero.txt: a character device, not a regular file
0	pass	submissions/café.txt	gatesim: expected.txt: 2 vectors compared, 0 mismatched
0	pass	$'submissions/cut\xe2\x80'	gatesim: expected.txt: 2 vectors compared, 0 mismatched
3	mismatch	$'submissions/cut\xff.txt'	gatesim: expected.txt: 2 vectors compared, 2 mismatched
0	pass	$'submissions/line\xe2\x80\xa8sep.txt'	gatesim: expected.txt: 2 vectors compared, 0 mismatched
3	mismatch	'submissions/it'\''s.txt'	gatesim: expected.txt: 2 vectors compared, 2 mismatched
3	mismatch	$'submissions/new\nline.txt'	gatesim: expected.txt: 2 vectors compared, 2 mismatched
0	pass	'submissions/two words.txt'	gatesim: expected.txt: 2 vectors compared, 0 mismatched
14 submissions: 6 passed, 4 mismatched, 4 with a file problem, 0 with an error (details in results)
EOF
[ "$(wc -l <report.txt)" -eq 15 ] || fail "report has $(wc -l <report.txt) lines, expected 15"
cmp -s report.txt results/summary || fail "results/summary differs from what was printed"
[ "$(grep -c $'\t' results/joblog)" -eq 15 ] || fail "joblog does not hold a header and fourteen jobs"
[ ! -s stderr.txt ] || fail "grade.sh wrote to standard error: $(cat stderr.txt)"
# Line N of results/submissions is the submission of N.out and N.err.
n=$(grep -nxF "\$'submissions/new\\nline.txt'" results/submissions | cut -d: -f1)
if [ -z "$n" ] || ! grep -q '2 mismatched' "results/$n.err"; then
  fail "results/submissions does not name the line feed's submission on the line of its N.err"
fi

# Only passing submissions: exit status 0. Only a mismatch: 3. Each run
# into a folder of its own.
rm -r submissions/carol submissions/dan submissions/zero.txt submissions/fifo.txt \
  submissions/bob.txt submissions/*line.txt submissions/it* submissions/cut*
RESULTS=passed grade submissions expected.txt vectors.txt >/dev/null
status=$?
[ "$status" -eq 0 ] || fail "all passing: grade.sh exited with $status, expected 0"
sed "s/type='and'/type='or'/; s/type='not'/type='and'/" "$examples/Popis site.txt" >submissions/dave.txt
RESULTS=mismatched grade submissions expected.txt vectors.txt >/dev/null
status=$?
[ "$status" -eq 3 ] || fail "one mismatch: grade.sh exited with $status, expected 3"

# Folders named like a comment or a home folder, given with their slash.
for name in '#week1' '~tmp'; do
  mkdir "$name"
  cp "$examples/Popis site.txt" "$name/alice.txt"
  RESULTS="$name-results" grade "$name/" expected.txt vectors.txt >out.txt 2>&1
  status=$?
  line="0	pass	'$name/alice.txt'	gatesim: expected.txt: 2 vectors compared, 0 mismatched"
  if [ "$status" -ne 0 ] || ! grep -qxF -- "$line" out.txt; then
    fail "a folder named $name/: exit status $status, $(cat out.txt)"
  fi
done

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
# Upper-case extensions import as lower-case ones do.
cp byname/nand.bench byname/x.BENCH
printf 'aag 3 2 0 1 1\n2\n4\n7\n6 2 4\ni0 A\ni1 B\no0 Y\n' >byname/y.AAG
# File problems get a JUnit report too, whatever bytes their name holds.
mkdir byname/carol
mkfifo $'byname/zz<&>\xff.txt'
printf '# NAND\nA B Y\n0 0 1\n0 1 1\n1 0 1\n1 1 0\n' >table.txt
run_with=./logged RESULTS=tabled grade byname --table table.txt >report.txt 2>stderr.txt
status=$?
[ "$status" -eq 1 ] || fail "--table: grade.sh exited with $status, expected 1"
printf '%s\n' 'submission,verdict,score,first failing row' \
  '"byname/alice.txt","pass",1.0000,""' \
  "\"byname/bob.txt\",\"mismatch\",0.2500,\"table.txt:4: row 2 (A=0 B=1): output 'Y' expected 1, got 0\"" \
  '"byname/carol","file problem",,""' \
  "\"'byname/de \"\"morgan\"\".txt'\",\"pass\",1.0000,\"\"" \
  '"byname/nand.bench","pass",1.0000,""' '"byname/x.BENCH","pass",1.0000,""' \
  '"byname/y.AAG","pass",1.0000,""' \
  "\"\$'byname/zz<&>\\xff.txt'\",\"file problem\",,\"\"" >expected.csv
cmp -s expected.csv tabled/grades.csv || fail "--table: grades.csv is $(cat tabled/grades.csv)"
# Every report parses; a file problem's holds the name and the message.
python3 - tabled/*.xml >errors.txt <<'EOF' || fail "--table: a JUnit report does not parse"
import sys
import xml.etree.ElementTree as ET
for path in sys.argv[1:]:
    for case in ET.parse(path).iter("testcase"):
        for error in case.iter("error"):
            print(case.get("name"), error.get("type"), error.get("message"), sep="|")
EOF
printf '%s\n' "byname/carol|file problem|gatesim: 'byname/carol/Popis site.txt': No such file or directory" \
  "\$'byname/zz<&>\\xff.txt'|file problem|grade.sh: \$'byname/zz<&>\\xff.txt': a FIFO, not a regular file" \
  >expected.txt.errors
cmp -s expected.txt.errors errors.txt || fail "--table: the file problems' JUnit reports hold $(cat errors.txt)"
# Mismatches whose outputs are all defined need no --explain, nor do passes.
if grep -q -- --explain runs.log; then fail "--table: runs took --explain: $(cat runs.log)"; fi
if [ "${GRADE_MEMORY:-}" = unlimited ]; then
  limit=unlimited
else
  limit=$((${GRADE_MEMORY:-2048} * 1024))
fi
if grep -- --report runs.log | grep -qv "^$limit "; then
  fail "--table: runs not limited to $limit KiB: $(cat runs.log)"
fi
grep -q '<testsuite name="table.txt" tests="4" failures="3"' tabled/2.xml ||
  fail "--table: no JUnit report of bob's 3 failing rows: $(cat tabled/2.xml)"
grep -qxF "table.txt:6: row 4 (A=1 B=1): output 'Y' expected 0, got 1" tabled/2.feedback ||
  fail "--table: bob's feedback lacks a failing row: $(cat tabled/2.feedback)"
# An output that stays undefined: the feedback says why.
# Only those runs take --explain again, with the memory limit of
# GRADE_MEMORY.
printf 'A B Y\nx 1 0\n' >undefined.txt
rm runs.log
memory=${GRADE_MEMORY:-100}
GRADE_MEMORY=$memory run_with=./logged RESULTS=undefined grade byname --table undefined.txt >/dev/null 2>&1
grep -q "^  why: output 'Y' is undefined: gate 2 (not) waits for 'M'" undefined/1.feedback ||
  fail "an undefined output: the feedback does not say why: $(cat undefined/1.feedback)"
[ "$(grep -c -- --explain runs.log)" -eq "$(grep -l '^  why: ' undefined/*.feedback | wc -l)" ] ||
  fail "an undefined output: not one --explain run per feedback that says why: $(cat runs.log)"
[ "$memory" = unlimited ] || limit=$((memory * 1024))
if grep -- --test runs.log | grep -v check.out | grep -qv "^$limit "; then
  fail "GRADE_MEMORY=$memory: runs not limited to $limit KiB: $(cat runs.log)"
fi
# The explaining run stops past the last row the feedback explains, and
# after GRADE_EXPLAIN_TIMEOUT at the latest, keeping what it told by then.
# Its gatesim here tells of row 1 (and, told to, of row 2), then hangs: the
# grading ends within the test's time limit either way.
cat >explaining <<EOF
#!/bin/sh
case "\$*" in
  *--explain*)
    echo "gatesim: vector 1: output 'Y' is undefined: told" >&2
    [ -z "\$NEXT_ROW" ] || echo "gatesim: vector 2: output 'Y' is undefined: not asked" >&2
    exec sleep 100 ;;
esac
exec "$binary" "\$@"
EOF
chmod +x explaining
mkdir one
cp "$examples/Popis site.txt" one/alice.txt
for settings in "NEXT_ROW=1 GRADE_EXPLAIN_TIMEOUT=600" "GRADE_EXPLAIN_TIMEOUT=1"; do
  rm -rf explained
  run_with=./explaining RESULTS=explained with_settings "$settings" grade one --table undefined.txt \
    >/dev/null 2>&1
  status=$?
  if [ "$status" -ne 3 ] || ! grep -qx "  why: output 'Y' is undefined: told" explained/1.feedback ||
    grep -q "not asked" explained/1.feedback; then
    fail "$settings: exit status $status, $(cat explained/1.feedback)"
  fi
done

# Against a reference network: every value of A and B, or random ones.
RESULTS=referenced grade byname --reference byname/alice.txt >report.txt 2>&1
status=$?
[ "$status" -eq 1 ] || fail "--reference: grade.sh exited with $status, expected 1 (carol)"
grep -qF "\"byname/bob.txt\",\"mismatch\",0.2500,\"byname/alice.txt: row 2 (A=0 B=1): output 'Y' expected 1 (the reference), got 0\"" referenced/grades.csv ||
  fail "--reference: grades.csv is $(cat referenced/grades.csv)"
GRADE_RANDOM=20 RESULTS=random grade byname --reference byname/alice.txt >/dev/null 2>&1
grep -q "20 rows checked" random/summary || fail "GRADE_RANDOM=20: $(cat random/summary)"

# The teacher's own mistakes would be every student's: refused once, before
# anything runs (exit status 2, a message naming the file or setting, no
# results folder).
printf 'A B Y\n0 1 (A / 0)\n' >zero.tbl
{
  echo "<output id='Y'/>" "<gate type='and'>"
  for i in $(seq 21); do echo "<input id='i$i'/>"; done
  echo "<output id='Y'/>" "</gate>"
} >wide.txt
echo "<input id='A'/>" >no-output.txt
while IFS='|' read -r settings form file message; do
  rm -rf refused
  RESULTS=refused with_settings "$settings" grade byname "$form" "$file" >out.txt 2>err.txt
  status=$?
  if [ "$status" -ne 2 ] || [ "$(cat err.txt)" != "$message" ] || [ -s out.txt ] || [ -e refused ]; then
    fail "$settings $form $file: exit status $status, $(cat err.txt out.txt)"
  fi
done <<'EOF'
|--table|zero.tbl|grade.sh: zero.tbl: the table would fail every submission: gatesim: zero.tbl:2:8: division by zero
|--table|none.tbl|grade.sh: none.tbl: not a readable file
|--reference|wide.txt|grade.sh: wide.txt: the reference network, tested against itself, would fail every submission: gatesim: wide.txt: --test-all: the networks share 21 primary inputs; at most 20 can take every value (try --test-random)
|--reference|no-output.txt|grade.sh: no-output.txt: the reference network, tested against itself, would fail every submission: gatesim: no-output.txt: has no outputs, so no output can be compared with it
GRADE_RANDOM=5 GRADE_SEED=abc|--reference|byname/alice.txt|grade.sh: GRADE_SEED=abc: not a whole number from 0 to 18446744073709551615
GRADE_RANDOM=5|--table|table.txt|grade.sh: GRADE_RANDOM=5: random values are drawn only with --reference
GRADE_SEED=7|--reference|byname/alice.txt|grade.sh: GRADE_SEED=7: the seed draws only the values of GRADE_RANDOM
GRADE_MEMORY=2G|--table|table.txt|grade.sh: GRADE_MEMORY=2G: not a number of megabytes above 0 nor unlimited
EOF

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

# Ctrl-C while a run hangs (a gatesim that sleeps): the terminal sends
# SIGINT to the whole job, so grade.sh runs as a job of its own.
mkdir slow
right ../slow/hang.txt
printf '#!/bin/sh\nexec sleep 60\n' >hang
chmod +x hang
set -m
RESULTS=cut GATESIM=$work/hang LC_ALL=C.UTF-8 "$grade" slow expected.txt vectors.txt >out.txt 2>err.txt &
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
