#!/usr/bin/env bash
# Grades a folder of submissions: every entry of FOLDER is one network
# description (a file, or a folder holding "Popis site.txt"; a file named
# .bench, .aag, .aig or .blif is imported as such a circuit), run with GNU
# parallel, one gatesim per submission, on the vector file VECTORS and
# checked against EXPECTED; or, by signal name whatever each network's
# structure, with the rows of a test table, or against a reference network
# over every value of the inputs they share (GRADE_RANDOM=N: N random values
# from GRADE_SEED, default 1, instead).
#
#   scripts/grade.sh FOLDER EXPECTED VECTORS
#   scripts/grade.sh FOLDER --table TABLE
#   scripts/grade.sh FOLDER --reference NETWORK
#
# Prints one line per submission, "STATUS<TAB>VERDICT<TAB>SUBMISSION<TAB>REASON"
# with gatesim's exit status (0 pass, 3 mismatch, 1 file problem; anything
# else, such as a run stopped by the time limit, is an error), then a
# summary. SUBMISSION is quoted as gatesim quotes file names: unchanged when
# plain, 'a b' with blanks or quotes, $'a\nb' with a line feed or another
# control character, a byte that is not UTF-8 or a character that prints
# nothing, so that every submission stays on its one line.
#
# Everything is kept in RESULTS (default grade-results in the current
# folder), which must not exist yet or be empty: the script writes only
# files of its own and never deletes or overwrites anything. It holds
# parallel's joblog, the summary, and per submission the output lines (N.out)
# and what gatesim reported (N.err), N being the line of the submission in
# RESULTS/submissions (quoted as in the report). With a table or a reference
# it also holds per submission gatesim's JUnit report (N.xml) and a feedback
# text for the student (N.feedback: the verdict, the score, the failing rows
# with expected against got, and for an output that stayed undefined what
# kept it so), and grades.csv: one line per submission with its name, the
# verdict, the score (passing rows / rows) and the first failing row.
#
# Environment: GATESIM (default gatesim on PATH), RESULTS, DESCRIPTION (the
# file name inside a submission folder), GRADE_TIMEOUT (seconds per run,
# default 300), and PARALLEL for options of parallel itself (say -j4).
#
# Exit status: 0 every submission passed, 3 some mismatched (and none had a
# file problem or error), 1 some had a file problem or error or RESULTS
# already holds files, 2 usage. Interrupted (SIGINT, SIGTERM), it gives no
# verdicts and ends by that signal.
set -euo pipefail

usage() {
  echo "usage: $0 FOLDER EXPECTED VECTORS | FOLDER --table TABLE | FOLDER --reference NETWORK" >&2
  exit 2
}
[ "$#" -eq 3 ] || usage
folder=$1 mode=vectors expected=$2 vectors=$3
case $2 in
  --table) mode=table table=$3 ;;
  --reference) mode=reference reference=$3 ;;
esac
random=${GRADE_RANDOM:-}
if [ -n "$random" ] && ! [[ $random =~ ^[1-9][0-9]*$ ]]; then
  echo "grade.sh: GRADE_RANDOM=$random: not a whole number above 0" >&2
  exit 2
fi
gatesim=${GATESIM:-gatesim}
results=${RESULTS:-grade-results}
description=${DESCRIPTION:-Popis site.txt}
for needed in parallel "$gatesim"; do
  if ! command -v "$needed" >/dev/null; then
    echo "grade.sh: $needed: command not found" >&2
    exit 2
  fi
done
if [ ! -d "$folder" ]; then
  echo "grade.sh: $folder: not a folder" >&2
  exit 2
fi
case $mode in
  vectors) given=("$expected" "$vectors") ;;
  table) given=("$table") ;;
  reference) given=("$reference") ;;
esac
for file in "${given[@]}"; do
  if [ ! -f "$file" ] || [ ! -r "$file" ]; then
    echo "grade.sh: $file: not a readable file" >&2
    exit 2
  fi
done

# Names go through NUL-separated, never a line per name: a file name may
# hold a line feed. A folder named like an option must not reach find as one.
# read takes bytes (LC_ALL=C): in a UTF-8 locale it swallows the NUL after a
# cut character, and with it the next name.
case $folder in -*) folder=./$folder ;; esac
submissions=()
while IFS= LC_ALL=C read -r -d '' entry; do
  submissions+=("$entry")
done < <(find "$folder" -mindepth 1 -maxdepth 1 -print0 | sort -z)
if [ "${#submissions[@]}" -eq 0 ]; then
  echo "grade.sh: $folder holds no submission" >&2
  exit 2
fi

# Only a new or empty folder: whatever is there may be someone's own work.
# find -H looks into the folder that a symbolic link names.
if [ -e "$results" ] || [ -L "$results" ]; then
  if [ ! -d "$results" ] || [ -n "$(find -H "$results" -mindepth 1 -maxdepth 1 -print -quit)" ]; then
    echo "grade.sh: $results: already exists and is not an empty folder; grade.sh writes only into a new or empty one (name another with RESULTS, or move this one away)" >&2
    exit 1
  fi
fi
mkdir -p -- "$results"

# A file name as gatesim's messages show it: unchanged when it holds only
# characters a shell reads as themselves (and printable UTF-8), 'in quotes'
# when it holds blanks or quotes, $'with\nescapes' when it holds control
# characters, bytes that are not UTF-8 or characters that print nothing.
# printable_at NAME I sets printable to the length of the printable UTF-8
# character at byte I of NAME (2 to 4; no overlong form, no surrogate, none
# of the C1 controls, zero-width, separator and direction characters), or 0.
printable_at() {
  local name=$1 LC_ALL=C
  local -i at=$2 lead length code byte k
  local -a smallest=(0 0 0x80 0x800 0x10000)
  printable=0
  printf -v lead '%d' "'${name:at:1}"
  if ((lead >= 0xF0)); then length=4; elif ((lead >= 0xE0)); then length=3
  elif ((lead >= 0xC0)); then length=2; else return 0; fi
  ((lead <= 0xF4 && at + length <= ${#name})) || return 0
  code=$((lead & (0x7F >> length)))
  for ((k = 1; k < length; k++)); do
    printf -v byte '%d' "'${name:at+k:1}"
    (((byte & 0xC0) == 0x80)) || return 0
    code=$(((code << 6) | (byte & 0x3F)))
  done
  ((code >= smallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF))) || return 0
  if (((code >= 0x80 && code <= 0x9F) || (code >= 0x200B && code <= 0x200F) ||
    (code >= 0x2028 && code <= 0x202E) || (code >= 0x2060 && code <= 0x2069) ||
    code == 0xFEFF)); then return 0; fi
  printable=$length
}
quote_name() {
  local name=$1 LC_ALL=C
  local -i i=0 byte quotes=0 escapes=0
  local out="" char
  [ -n "$name" ] || quotes=1
  while ((i < ${#name})); do
    char=${name:i:1}
    printf -v byte '%d' "'$char"
    if ((byte >= 0x80)); then
      printable_at "$name" "$i"
      if ((printable > 0)); then
        out+=${name:i:printable}
        i+=printable
        continue
      fi
      escapes=1
      printf -v char '\\x%02x' "$byte"
    elif ((byte < 0x20 || byte == 0x7F)); then
      escapes=1
      case $char in
        $'\a') char='\a' ;; $'\b') char='\b' ;; $'\t') char='\t' ;; $'\n') char='\n' ;;
        $'\v') char='\v' ;; $'\f') char='\f' ;; $'\r') char='\r' ;;
        *) printf -v char '\\x%02x' "$byte" ;;
      esac
    else
      case $char in
        [A-Za-z0-9%+,./:=@_-]) ;;
        '~' | '#') ((i > 0)) || quotes=1 ;;
        *) quotes=1 ;;
      esac
      case $char in "\\") char="\\\\" ;; "'") char="\\'" ;; esac
    fi
    out+=$char
    i+=1
  done
  if ((escapes)); then
    printf "\$'%s'" "$out"
  elif ((quotes)); then
    printf "'%s'" "${name//\'/\'\\\'\'}"
  else
    printf '%s' "$name"
  fi
}
shown=()
for entry in "${submissions[@]}"; do shown+=("$(quote_name "$entry")"); done
printf '%s\n' "${shown[@]}" >"$results/submissions"

# Job N reads submission N; a folder stands for the description inside it.
descriptions=()
for entry in "${submissions[@]}"; do
  if [ -d "$entry" ]; then descriptions+=("$entry/$description"); else descriptions+=("$entry"); fi
done

q() { printf '%q' "$1"; }
# A circuit in an import format (by its extension) is imported, anything
# else loaded as a description.
run_one="$(q "$gatesim") -q {= \$_ = /\.(bench|aag|aig|blif)\z/ ? '--import' : '--load' =} {}"
run_one+=" -o $(q "$results")/{#}.out"
case $mode in
  vectors) run_one+=" -e $(q "$expected") -r $(q "$vectors")" ;;
  table) run_one+=" --explain --report $(q "$results")/{#}.xml --test $(q "$table")" ;;
  reference)
    run_one+=" --explain --report $(q "$results")/{#}.xml --reference $(q "$reference")"
    if [ -n "$random" ]; then
      run_one+=" --seed $(q "${GRADE_SEED:-1}") --test-random $random"
    else
      run_one+=" --test-all"
    fi
    ;;
esac
run_one+=" 2>$(q "$results")/{#}.err"
timeout=${GRADE_TIMEOUT:-300}
# Ctrl-C stops parallel and its runs; a grading cut short gets no verdicts
# (its runs would read as errors) and ends by the signal.
interrupted=
trap 'interrupted=INT' INT
trap 'interrupted=TERM' TERM
parallel --null --joblog "$results/joblog" --timeout "$timeout" "$run_one" \
  :::: <(printf '%s\0' "${descriptions[@]}") || true
if [ -n "$interrupted" ]; then
  echo "grade.sh: interrupted: no verdicts; $results holds the runs that ended" >&2
  trap - "$interrupted"
  kill -s "$interrupted" $$
fi

# The joblog has one line per job: Seq Host Starttime JobRuntime Send Receive
# Exitval Signal Command, tab-separated (a line feed in the command is
# written as a NUL byte, and only the first eight fields are read).
declare -A status_of
while IFS=$'\t' read -r seq exitval signal; do
  [[ $seq =~ ^[0-9]+$ ]] || continue
  if [ "$signal" != 0 ]; then status_of[$seq]="signal $signal"; else status_of[$seq]=$exitval; fi
done < <(cut -f 1,7,8 "$results/joblog")

for i in "${!submissions[@]}"; do
  n=$((i + 1))
  status=${status_of[$n]:-"not run"}
  reason=$(tail -n 1 "$results/$n.err" 2>/dev/null || true)
  case $status in
    0) verdict=pass ;;
    3) verdict=mismatch ;;
    1) verdict="file problem" ;;
    *) verdict=error reason=${reason:-"stopped (time limit ${timeout} s) or killed"} ;;
  esac
  printf '%s\t%s\t%s\t%s\n' "$status" "$verdict" "${shown[i]}" "$reason"
done >"$results/summary"

# By name: the score, the first failing row and a feedback text from what
# gatesim reported ("... N rows checked, M mismatched", one line per
# mismatched output, and --explain's "vector K: output 'Y' is undefined: ...").
csv() { local field=${1//\"/\"\"}; printf '"%s"' "$field"; }
if [ "$mode" != vectors ]; then
  echo "submission,verdict,score,first failing row" >"$results/grades.csv"
  n=0
  while IFS=$'\t' read -r status verdict name reason; do
    n=$((n + 1))
    err=$results/$n.err score="" first="" rows="" failed=""
    if [[ $reason =~ :\ ([0-9]+)\ rows\ checked,\ ([0-9]+)\ mismatched$ ]]; then
      rows=${BASH_REMATCH[1]} failed=${BASH_REMATCH[2]}
      score=$(awk -v r="$rows" -v f="$failed" 'BEGIN { printf "%.4f", r ? (r - f) / r : 1 }')
      first=$(grep -m 1 ': row [0-9]* (' "$err" || true)
    fi
    printf '%s,%s,%s,%s\n' "$(csv "$name")" "$(csv "$verdict")" "$score" "$(csv "$first")" \
      >>"$results/grades.csv"
    {
      echo "Submission: $name"
      case $verdict in
        pass) echo "Verdict: pass, every one of the $rows rows as expected (score $score)" ;;
        mismatch)
          echo "Verdict: mismatch, $failed of $rows rows differ (score $score)"
          echo
          echo "Failing rows, expected against got (the first 20 lines):"
          awk '
            /^gatesim: vector [0-9]+: output / {
              k = $3; sub(":", "", k); why[k] = why[k] "  why: " substr($0, index($0, $4)) "\n"
              next
            }
            / row [0-9]+ \(/ && n < 20 {
              n++; lines[n] = $0
              match($0, / row [0-9]+ /); rows[n] = substr($0, RSTART + 5, RLENGTH - 6)
              undefined[n] = ($0 ~ /, got -1$/)
            }
            END {
              for (i = 1; i <= n; i++) {
                print lines[i]
                if (undefined[i] && rows[i] in why) printf "%s", why[rows[i]]
              }
            }' "$err"
          ;;
        *) echo "Verdict: $verdict: $reason" ;;
      esac
    } >"$results/$n.feedback"
  done <"$results/summary"
fi

count() { awk -F'\t' -v verdict="$1" '$2 == verdict' "$results/summary" | wc -l; }
passed=$(count pass) mismatched=$(count mismatch)
file_problems=$(count "file problem") errors=$(count error)
echo "${#submissions[@]} submissions: $passed passed, $mismatched mismatched," \
  "$file_problems with a file problem, $errors with an error (details in $results)" >>"$results/summary"
cat "$results/summary"

if [ $((file_problems + errors)) -gt 0 ]; then exit 1; fi
if [ "$mismatched" -gt 0 ]; then exit 3; fi
exit 0
