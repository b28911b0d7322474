#!/usr/bin/env bash
# Grades a folder of submissions: every entry of FOLDER is one network
# description (a file, or a folder holding "Popis site.txt"; a file named
# .bench, .aag, .aig or .blif, in any letter case, is imported as such a
# circuit), run with GNU parallel, one gatesim per submission, on the vector
# file VECTORS and checked against EXPECTED; or, by signal name whatever
# each network's structure, with the rows of a test table, or against a
# reference network over every value of the inputs they share
# (GRADE_RANDOM=N: N random values from GRADE_SEED, default 1, instead).
#
#   scripts/grade.sh FOLDER EXPECTED VECTORS
#   scripts/grade.sh FOLDER --table TABLE
#   scripts/grade.sh FOLDER --reference NETWORK
#   scripts/grade.sh FOLDER --reference NETWORK --prove
#
# With --prove each submission is proved equal to the reference on every
# value of the inputs they share, or shown a counterexample and the gates to
# suspect (gatesim --prove); a proof the limit leaves open is "undecided"
# (gatesim's exit status 4), never a pass.
# The teacher's part is checked once before any submission runs: the files
# must be readable, the settings must be valid and apply to the form given,
# a table must read (gatesim reads it for a network that has every name its
# header names, computing every expression) and a reference must pass its
# own test against itself. Anything else is refused with exit status 2, a
# message naming the file or setting, and no results folder.
#
# Prints one line per submission, "STATUS<TAB>VERDICT<TAB>SUBMISSION<TAB>REASON"
# with gatesim's exit status (0 pass, 3 mismatch, 1 file problem; anything
# else, such as a run stopped by the time limit, is an error), then a
# summary. SUBMISSION is quoted as gatesim quotes file names: unchanged when
# plain, 'a b' with blanks or quotes, $'a\nb' with a line feed or another
# control character, a byte that is not UTF-8 or a character that prints
# nothing, so that every submission stays on its one line. A submission that
# is there but is no regular file (a FIFO, a device such as a link to
# /dev/zero, a folder where its description should be) is a file problem
# and never runs.
#
# Everything is kept in RESULTS (default grade-results in the current
# folder), which must not exist yet or be empty: the script writes only
# files of its own and never deletes or overwrites anything. It holds
# parallel's joblog, the summary, and per submission the output lines (N.out)
# and what gatesim reported (N.err), N being the line of the submission in
# RESULTS/submissions (quoted as in the report). With a table or a reference
# it also holds per submission a JUnit report (N.xml: gatesim's, or for a
# file problem or error one test case holding the message) and a feedback
# text for the student (N.feedback: the verdict, the score, the failing rows
# with expected against got, and for an output that stayed undefined what
# kept it so), and grades.csv: one line per submission with its name, the
# verdict, the score (passing rows / rows) and the first failing row.
#
# The runs do not take --explain, which makes gatesim simulate gate by gate
# and costs many times the test itself. Only a mismatched submission whose
# shown failing rows have an undefined output runs once more with --explain,
# and only as far as the last of those rows (and GRADE_EXPLAIN_TIMEOUT
# seconds, default 30): what it tells goes to N.explain and the feedback.
#
# Environment: GATESIM (default gatesim on PATH), RESULTS, DESCRIPTION (the
# file name inside a submission folder), GRADE_TIMEOUT (seconds per run,
# default 300), GRADE_MEMORY (megabytes of address space per run, default
# 2048, or "unlimited"), GRADE_EXPLAIN_TIMEOUT, and PARALLEL for options of
# parallel itself (say -j4).
#
# Exit status: 0 every submission passed, 3 some mismatched, 4 (--prove) some
# undecided and none mismatched (and none had a
# file problem or error), 1 some had a file problem or error or RESULTS
# already holds files, 2 usage or a fault in the teacher's files or
# settings. Interrupted (SIGINT, SIGTERM), it gives no verdicts and ends by
# that signal.
set -euo pipefail

usage() {
  echo "usage: $0 FOLDER EXPECTED VECTORS | FOLDER --table TABLE | FOLDER --reference NETWORK [--prove]" >&2
  exit 2
}
# The teacher's mistake would be every student's: nothing is graded.
refuse() {
  echo "grade.sh: $*" >&2
  exit 2
}
prove=
if [ "$#" -eq 4 ] && [ "$2" = --reference ] && [ "$4" = --prove ]; then
  prove=1
  set -- "$1" "$2" "$3"
fi
[ "$#" -eq 3 ] || usage
folder=$1 mode=vectors expected=$2 vectors=$3
case $2 in
  --table) mode=table table=$3 ;;
  --reference) mode=reference reference=$3 ;;
esac
gatesim=${GATESIM:-gatesim}
results=${RESULTS:-grade-results}
description=${DESCRIPTION:-Popis site.txt}

# A whole number from LOW to 2^64 - 1, in plain digits (leading zeros
# allowed), as gatesim reads --seed and --test-random.
whole_number() {
  local digits=${1#"${1%%[!0]*}"} low=$2
  [[ $1 =~ ^[0-9]+$ ]] || return 1
  digits=${digits:-0}
  # Of twenty digits each, strings compare as the numbers do.
  # shellcheck disable=SC2071
  ((${#digits} < 20)) || [[ ${#digits} -eq 20 && ! $digits > 18446744073709551615 ]] || return 1
  ((${#digits} > 1 || digits >= low))
}
# Each setting is checked here, and refused where it would change nothing:
# a teacher who sets it expects it to count.
check_settings() {
  random=${GRADE_RANDOM:-} seed=${GRADE_SEED:-}
  if [ -n "$random" ]; then
    whole_number "$random" 1 || refuse "GRADE_RANDOM=$random: not a whole number above 0"
    [ "$mode" = reference ] || refuse "GRADE_RANDOM=$random: random values are drawn only with --reference"
    [ -z "$prove" ] || refuse "GRADE_RANDOM=$random: a proof covers every value; give either GRADE_RANDOM or --prove"
  fi
  if [ -n "$seed" ]; then
    whole_number "$seed" 0 || refuse "GRADE_SEED=$seed: not a whole number from 0 to 18446744073709551615"
    [ -n "$random" ] || refuse "GRADE_SEED=$seed: the seed draws only the values of GRADE_RANDOM"
  fi
  timeout=${GRADE_TIMEOUT:-300}
  [[ $timeout =~ ^[0-9]*\.?[0-9]+$ && $timeout =~ [1-9] ]] ||
    refuse "GRADE_TIMEOUT=$timeout: not a number of seconds above 0"
  explain_timeout=${GRADE_EXPLAIN_TIMEOUT:-30}
  [[ $explain_timeout =~ ^[0-9]*\.?[0-9]+$ && $explain_timeout =~ [1-9] ]] ||
    refuse "GRADE_EXPLAIN_TIMEOUT=$explain_timeout: not a number of seconds above 0"
  if [ -n "${GRADE_EXPLAIN_TIMEOUT:-}" ] && [ "$mode" = vectors ]; then
    refuse "GRADE_EXPLAIN_TIMEOUT=$explain_timeout: explanations are given only with --table or --reference"
  fi
  memory=${GRADE_MEMORY:-2048}
  [ "$memory" = unlimited ] || [[ $memory =~ ^[1-9][0-9]{0,9}$ ]] ||
    refuse "GRADE_MEMORY=$memory: not a number of megabytes above 0 nor unlimited"
}
check_settings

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
# A name like an option must reach neither find nor gatesim as one, and
# gatesim reads "-" as standard input.
case $folder in -*) folder=./$folder ;; esac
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
not_an_option() { case $1 in -*) printf './%s' "$1" ;; *) printf '%s' "$1" ;; esac; }
expected=$(not_an_option "$expected") vectors=$(not_an_option "$vectors")
table=$(not_an_option "${table:-}") reference=$(not_an_option "${reference:-}")

# Names go through NUL-separated, never a line per name: a file name may
# hold a line feed. read takes bytes (LC_ALL=C): in a UTF-8 locale it
# swallows the NUL after a cut character, and with it the next name.
submissions=()
while IFS= LC_ALL=C read -r -d '' entry; do
  submissions+=("$entry")
done < <(find "$folder" -mindepth 1 -maxdepth 1 -print0 | sort -z)
if [ "${#submissions[@]}" -eq 0 ]; then
  echo "grade.sh: $folder holds no submission" >&2
  exit 2
fi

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
# escape_name NAME sets escaped to NAME with C escapes for what does not
# print (and \\, \' for the $'...' form), escapes to 1 when it needed any,
# quotes to 1 when a shell would not read it as itself.
escape_name() {
  local name=$1 LC_ALL=C char
  local -i i=0 byte
  escaped="" escapes=0 quotes=0
  [ -n "$name" ] || quotes=1
  while ((i < ${#name})); do
    char=${name:i:1}
    printf -v byte '%d' "'$char"
    if ((byte >= 0x80)); then
      printable_at "$name" "$i"
      if ((printable > 0)); then
        escaped+=${name:i:printable}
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
    escaped+=$char
    i+=1
  done
}
quote_name() {
  escape_name "$1"
  if ((escapes)); then
    printf "\$'%s'" "$escaped"
  elif ((quotes)); then
    printf "'%s'" "${1//\'/\'\\\'\'}"
  else
    printf '%s' "$1"
  fi
}

# How gatesim takes a network: an import by its extension (in any letter
# case; gatesim itself knows only lower case ones), else a description.
# format_of NAME prints bench, aiger, blif or description.
format_of() {
  local LC_ALL=C
  shopt -s nocasematch
  case $1 in
    *.bench) echo bench ;;
    *.aag | *.aig) echo aiger ;;
    *.blif) echo blif ;;
    *) echo description ;;
  esac
  shopt -u nocasematch
}
# network_args NAME sets network to the options that take NAME as the
# network of a run.
network_args() {
  local format
  format=$(format_of "$1")
  if [ "$format" = description ]; then network=(--load "$1")
  else network=(--format "$format" --import "$1"); fi
}
# What a submission is when it is not a regular file: reading a device or
# FIFO may never end (a link to /dev/zero fills memory until the time limit).
file_kind() {
  if [ -d "$1" ]; then echo "a folder"
  elif [ -p "$1" ]; then echo "a FIFO"
  elif [ -c "$1" ]; then echo "a character device"
  elif [ -b "$1" ]; then echo "a block device"
  elif [ -S "$1" ]; then echo "a socket"
  else echo "not a regular file"; fi
}

# The teacher's table, read for a description that has every name its
# header names, each an input or an output as the table's cells use it:
# "*", the names an expression reads and a bare NAME beside "=NAME" are
# inputs, "=NAME" and "(expression)" outputs. A column of values only, which
# both kinds take, is an input before the first output column and an output
# from there. Exit status 3 when a header name holds a quote, which no
# description can declare.
stand_in_program=$(cat <<'AWK'
function blank(c) { return c == " " || c == "\t" || c == "\r" }
# The line cut into cells as gatesim cuts it; -1 at an unclosed quote
# or parenthesis, which gatesim names.
function cells(line, cell,    n, pos, len, start, c, depth, quoted) {
  n = 0; pos = 1; len = length(line)
  while (1) {
    while (pos <= len && blank(substr(line, pos, 1))) pos++
    if (pos > len || substr(line, pos, 1) == "#") return n
    start = pos; depth = 0; quoted = 0
    for (; pos <= len; pos++) {
      c = substr(line, pos, 1)
      if (!quoted && !depth && blank(c)) break
      if (c == "'") quoted = !quoted
      else if (!quoted && c == "(") depth++
      else if (!quoted && c == ")" && depth) depth--
    }
    if (quoted || depth) return -1
    cell[++n] = substr(line, start, pos - start)
  }
}
# The names an expression reads, bare or quoted; numbers are passed over.
function note_reads(text,    pos, len, c, start) {
  len = length(text)
  for (pos = 1; pos <= len;) {
    c = substr(text, pos, 1)
    if (c ~ /[0-9]/) {
      if (substr(text, pos, 2) ~ /^0[xXbB]$/) pos += 2
      while (pos <= len && substr(text, pos, 1) ~ /[0-9A-Fa-f]/) pos++
    } else if (c == "'") {
      start = ++pos
      while (pos <= len && substr(text, pos, 1) != "'") pos++
      reads[substr(text, start, pos++ - start)] = 1
    } else if (c ~ /[A-Za-z_]/) {
      start = pos
      while (pos <= len && substr(text, pos, 1) ~ /[A-Za-z0-9_.]/) pos++
      reads[substr(text, start, pos - start)] = 1
    } else pos++
  }
}
# [=]NAME, [=]NAME[WIDTH] (a bus when WIDTH is 1 to 64), or a NAME in
# quotes with an optional [WIDTH].
function header_word(i, word,    end, rest, width) {
  if ((marked[i] = substr(word, 1, 1) == "=")) word = substr(word, 2)
  width = 0
  if (substr(word, 1, 1) == "'") {
    end = index(substr(word, 2), "'")
    label[i] = substr(word, 2, end - 1)
    rest = substr(word, end + 2)
    if (rest ~ /^\[[0-9]+\]$/) width = substr(rest, 2, length(rest) - 2) + 0
  } else {
    label[i] = word
    if (match(word, /\[[0-9][0-9]?\]$/) && RSTART > 1) {
      width = substr(word, RSTART + 1, RLENGTH - 2) + 0
      if (width >= 1 && width <= 64) label[i] = substr(word, 1, RSTART - 1)
    }
  }
  bus[i] = width >= 1 && width <= 64 ? width : 0
  if (index(label[i], "'")) quote_in_name = 1
  if (marked[i]) has_output_column[label[i]] = 1
}
function declare(kind, name) {
  if (!((kind, name) in declared)) printf "<%s id='%s'/>\n", kind, name
  declared[kind, name] = 1
}
NR == 1 && substr($0, 1, 3) == bom { $0 = substr($0, 4) }
{ n = cells($0, cell) }
n < 0 { exit }
n == 0 { next }
!columns { for (i = 1; i <= n; i++) header_word(i, cell[i]); columns = n; next }
{
  for (i = 1; i <= n && i <= columns; i++) {
    if (cell[i] == "*") every[i] = 1
    else if (substr(cell[i], 1, 1) == "(") { expression[i] = 1; note_reads(cell[i]) }
  }
}
END {
  if (quote_in_name) exit 3
  for (i = 1; i <= columns; i++) {
    if (marked[i]) kind[i] = "output"
    else if (every[i] || label[i] in reads || label[i] in has_output_column) kind[i] = "input"
    else if (expression[i]) kind[i] = "output"
    else last_open = i
    if (kind[i] == "output" && !first_output) first_output = i
  }
  # Inputs come first, as tables are written; one output at least.
  if (!first_output) first_output = last_open
  for (i = 1; i <= columns; i++) {
    if (kind[i] == "") kind[i] = i < first_output ? "input" : "output"
    if (!bus[i]) declare(kind[i], label[i])
    for (b = bus[i] - 1; b >= 0; b--) declare(kind[i], label[i] b)
  }
  # Without a header, a name of its own: gatesim then names the fault
  # of the table, not of an empty description.
  if (!columns) declare("output", "grade.sh")
}
AWK
)
stand_in_for() { LC_ALL=C awk -v bom=$'\xef\xbb\xbf' "$stand_in_program" "$1"; }

# Until the runs start, a signal ends the script at once; the scratch
# folder (checks of the teacher's files, explanations' output lines) goes
# with it.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/grade.XXXXXXXX")
cleanup() { rm -rf -- "$scratch"; }
end_by() {
  cleanup
  trap - "$1" EXIT
  kill -s "$1" $$
}
trap cleanup EXIT
trap 'end_by INT' INT
trap 'end_by TERM' TERM

# check_teacher WHAT GATESIM_ARG... runs gatesim on the teacher's files
# alone; a fault there is refused with gatesim's first line (the mismatch
# lines of a stand-in, which may be many, are not kept).
check_teacher() {
  local what=$1 first status
  shift
  set +e
  # A proof writes no output lines, and --output would apply to nothing.
  local out=(-o "$scratch/check.out")
  [ -z "$prove" ] || out=()
  "$gatesim" -q "${out[@]}" "$@" 2>&1 >/dev/null | head -n 1 >"$scratch/check.err"
  status=${PIPESTATUS[0]}
  set -e
  case $status in 0 | 3) return 0 ;; esac
  first=$(cat "$scratch/check.err")
  refuse "$what would fail every submission: ${first:-gatesim: exit status $status}"
}
# What every run tests, after its network.
case $mode in
  vectors) test_args=(-e "$expected" -r "$vectors") ;;
  table) test_args=(--test "$table") ;;
  reference)
    test_args=(--reference-format "$(format_of "$reference")" --reference "$reference")
    if [ -n "$prove" ]; then
      test_args+=(--prove)
    elif [ -n "$random" ]; then
      test_args+=(--seed "${seed:-1}" --test-random "$random")
    else
      test_args+=(--test-all)
    fi
    ;;
esac
case $mode in
  table)
    # A header the stand-in cannot mirror leaves the table to each run.
    if stand_in_for "$table" >"$scratch/stand-in.txt"; then
      check_teacher "$(quote_name "$table"): the table" -l "$scratch/stand-in.txt" "${test_args[@]}"
    fi
    ;;
  reference)
    network_args "$reference"
    check_teacher "$(quote_name "$reference"): the reference network, tested against itself," \
      "${network[@]}" "${test_args[@]}"
    ;;
esac

# Only a new or empty folder: whatever is there may be someone's own work.
# find -H looks into the folder that a symbolic link names.
if [ -e "$results" ] || [ -L "$results" ]; then
  if [ ! -d "$results" ] || [ -n "$(find -H "$results" -mindepth 1 -maxdepth 1 -print -quit)" ]; then
    echo "grade.sh: $results: already exists and is not an empty folder; grade.sh writes only into a new or empty one (name another with RESULTS, or move this one away)" >&2
    exit 1
  fi
fi
mkdir -p -- "$results"

shown=()
for entry in "${submissions[@]}"; do shown+=("$(quote_name "$entry")"); done
printf '%s\n' "${shown[@]}" >"$results/submissions"

# Job N reads submission N; a folder stands for the description inside it.
descriptions=()
for entry in "${submissions[@]}"; do
  if [ -d "$entry" ]; then descriptions+=("$entry/$description"); else descriptions+=("$entry"); fi
done

# The jobs run in shells of parallel's; what they share comes through the
# environment.
export GRADE_JOB_GATESIM=$gatesim GRADE_JOB_RESULTS=$results GRADE_JOB_SCRATCH=$scratch
report=yes
[ "$mode" != vectors ] || report=
export GRADE_JOB_MEMORY=$memory GRADE_JOB_REPORT=$report GRADE_JOB_PROVE=$prove
# Address space for one run: a network or table that grows without end
# stops at the limit instead of taking the machine's memory.
limit_memory() {
  [ "$GRADE_JOB_MEMORY" = unlimited ] || ulimit -Sv $((GRADE_JOB_MEMORY * 1024))
}
# grade_one N FILE TEST_ARG...: submission N's run, its messages in N.err.
grade_one() {
  local n=$1 file=$2
  shift 2
  exec 2>"$GRADE_JOB_RESULTS/$n.err"
  if [ -e "$file" ] && [ ! -f "$file" ]; then
    echo "grade.sh: $(quote_name "$file"): $(file_kind "$file"), not a regular file" >&2
    return 1
  fi
  local network report=()
  network_args "$file"
  [ -z "$GRADE_JOB_REPORT" ] || report=(--report "$GRADE_JOB_RESULTS/$n.xml")
  limit_memory
  local out=(-o "$GRADE_JOB_RESULTS/$n.out")
  [ -z "$GRADE_JOB_PROVE" ] || out=()
  exec "$GRADE_JOB_GATESIM" -q "${network[@]}" "${out[@]}" "${report[@]}" "$@"
}
# explain_one N FILE ROWS TEST_ARG...: submission N's run once more with
# --explain, keeping in N.explain what it tells of the rows ROWS (numbers,
# blank-separated). The explanations come in the order of the rows, so the
# reader stops at the first one past the last row, and stops gatesim, which
# would go on after its reader left (it ignores SIGPIPE). The reader is
# bash's read, line by line: awk may wait for a block of input to fill.
explain_one() {
  local n=$1 file=$2 rows=" $3 " network pid line last=0 row
  shift 3
  for row in $rows; do ((row < last)) || last=$row; done
  network_args "$file"
  mkfifo "$GRADE_JOB_SCRATCH/$n.fifo"
  (limit_memory; exec "$GRADE_JOB_GATESIM" -q --explain "${network[@]}" \
    -o "$GRADE_JOB_SCRATCH/$n.out" "$@") 2>"$GRADE_JOB_SCRATCH/$n.fifo" >/dev/null &
  pid=$!
  while IFS= read -r line; do
    [[ $line =~ ^gatesim:\ vector\ ([0-9]+):\ output\  ]] || continue
    row=${BASH_REMATCH[1]}
    ((row <= last)) || break
    [[ $rows != *" $row "* ]] || printf '%s\n' "$line"
  done <"$GRADE_JOB_SCRATCH/$n.fifo" >"$GRADE_JOB_RESULTS/$n.explain"
  kill "$pid" 2>/dev/null || true
  wait "$pid" || true
}
export -f grade_one explain_one limit_memory network_args format_of file_kind quote_name \
  escape_name printable_at

words() { local word; for word in "$@"; do printf ' %q' "$word"; done; }
# Ctrl-C stops parallel and its runs; a grading cut short gets no verdicts
# (its runs would read as errors) and ends by the signal.
interrupted=
trap 'interrupted=INT' INT
trap 'interrupted=TERM' TERM
stop_if_interrupted() {
  [ -n "$interrupted" ] || return 0
  echo "grade.sh: interrupted: no verdicts; $results holds the runs that ended" >&2
  end_by "$interrupted"
}
parallel --null --joblog "$results/joblog" --timeout "$timeout" "grade_one {#} {}$(words "${test_args[@]}")" \
  :::: <(printf '%s\0' "${descriptions[@]}") || true
stop_if_interrupted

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
    4) verdict=undecided ;;
    1) verdict="file problem" ;;
    *) verdict=error reason=${reason:-"stopped (time limit ${timeout} s) or killed"} ;;
  esac
  printf '%s\t%s\t%s\t%s\n' "$status" "$verdict" "${shown[i]}" "$reason"
done >"$results/summary"

# rows_to_explain ERR prints the rows (blank-separated) of the failing lines
# the feedback shows (the first 20) whose output stayed undefined: -1, or a
# bus with a bit shown as u.
undefined_got='/, got (-1|[01u]*u[01u]*)$/'
rows_to_explain() {
  awk '/ row [0-9]+ \(/ && n++ < 20 && '"$undefined_got"' {
    match($0, / row [0-9]+ /); printf "%s ", substr($0, RSTART + 5, RLENGTH - 6)
  }' "$1"
}
if [ "$mode" != vectors ]; then
  explained=() explained_files=() explained_rows=()
  for i in "${!submissions[@]}"; do
    n=$((i + 1))
    [ "${status_of[$n]:-}" = 3 ] || continue
    rows=$(rows_to_explain "$results/$n.err")
    [ -n "$rows" ] || continue
    explained+=("$n") explained_files+=("${descriptions[i]}") explained_rows+=("${rows% }")
  done
  # Explanations only help the feedback: parallel's notes on a run cut by
  # the time limit would read as a fault of the grading.
  if [ "${#explained[@]}" -gt 0 ]; then
    parallel --null --timeout "$explain_timeout" "explain_one {1} {2} {3}$(words "${test_args[@]}")" \
      :::: <(printf '%s\0' "${explained[@]}") ::::+ <(printf '%s\0' "${explained_files[@]}") \
      ::::+ <(printf '%s\0' "${explained_rows[@]}") 2>/dev/null || true
    stop_if_interrupted
  fi
fi

# A message as XML attribute text: what does not print as C escapes (as in
# names), and the five characters XML reserves as entities.
xml_text() {
  local text=$1
  escape_name "$text"
  ((escapes == 0)) || text=$escaped
  printf '%s' "$text" | sed -e 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g; s/"/\&quot;/g' \
    -e "s/'/\\&apos;/g"
}
# A run that gave no report (a file problem, an error) still gets one that
# test reporters read: one test case holding the message as an error.
error_report() {
  local name=$1 verdict=$2 reason=$3 suite
  suite=$(xml_text "$(quote_name "${table:-$reference}")")
  name=$(xml_text "$name")
  cat <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<testsuites name="gatesim" tests="1" failures="0" errors="1">
  <testsuite name="$suite" tests="1" failures="0" errors="1">
    <testcase classname="$suite" name="$name">
      <error type="$verdict" message="$(xml_text "$reason")"/>
    </testcase>
  </testsuite>
</testsuites>
EOF
}

# By name: the score, the first failing row and a feedback text from what
# gatesim reported ("... N rows checked, M mismatched", one line per
# mismatched output, and in N.explain --explain's "vector K: output 'Y' is
# undefined: ..."), printed once under the first failing line of row K.
csv() { local field=${1//\"/\"\"}; printf '"%s"' "$field"; }
feedback_rows() {
  awk '
    FILENAME == ARGV[1] {
      k = $3; sub(":", "", k); why[k] = why[k] "  why: " substr($0, index($0, $4)) "\n"
      next
    }
    / row [0-9]+ \(/ && n < 20 {
      n++; print
      match($0, / row [0-9]+ /); k = substr($0, RSTART + 5, RLENGTH - 6)
      if ('"$undefined_got"' && k in why) { printf "%s", why[k]; delete why[k] }
    }' "$1" "$2"
}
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
    elif [ -n "$prove" ]; then
      score=$([ "$verdict" = pass ] && echo 1.0000 || echo 0.0000)
      first=$(grep -m 1 ': counterexample 1, row (' "$err" || true)
    fi
    printf '%s,%s,%s,%s\n' "$(csv "$name")" "$(csv "$verdict")" "$score" "$(csv "$first")" \
      >>"$results/grades.csv"
    case $verdict in
      pass | mismatch | undecided) ;;
      *) error_report "$name" "$verdict" "$reason" >"$results/$n.xml" ;;
    esac
    {
      echo "Submission: $name"
      case $prove$verdict in
        1pass) echo "Verdict: pass, proved equal to the reference on every row" ;;
        1mismatch)
          echo "Verdict: mismatch, the network differs from the reference"
          echo
          echo "Where it differs and where to look (the first 20 lines):"
          head -n 20 "$err"
          ;;
        1*) echo "Verdict: $verdict: $reason" ;;
      esac
      [ -z "$prove" ] || continue
      case $verdict in
        pass) echo "Verdict: pass, every one of the $rows rows as expected (score $score)" ;;
        mismatch)
          echo "Verdict: mismatch, $failed of $rows rows differ (score $score)"
          echo
          echo "Failing rows, expected against got (the first 20 lines):"
          explain=$results/$n.explain
          [ -f "$explain" ] || explain=/dev/null
          feedback_rows "$explain" "$err"
          ;;
        *) echo "Verdict: $verdict: $reason" ;;
      esac
    } >"$results/$n.feedback"
  done <"$results/summary"
fi

count() { awk -F'\t' -v verdict="$1" '$2 == verdict' "$results/summary" | wc -l; }
passed=$(count pass) mismatched=$(count mismatch)
file_problems=$(count "file problem") errors=$(count error)
undecided=$(count undecided)
echo "${#submissions[@]} submissions: $passed passed, $mismatched mismatched," \
  "${prove:+$undecided undecided, }$file_problems with a file problem, $errors with an error (details in $results)" >>"$results/summary"
cat "$results/summary"

if [ $((file_problems + errors)) -gt 0 ]; then exit 1; fi
if [ "$mismatched" -gt 0 ]; then exit 3; fi
if [ "$undecided" -gt 0 ]; then exit 4; fi
exit 0
