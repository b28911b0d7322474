#!/usr/bin/env bash
# Drives the bash completion of gatesim as bash does on Tab: COMP_WORDS,
# COMP_CWORD, COMP_LINE and COMP_POINT set from a command line, then the
# function that `complete -p gatesim` names, and compares COMPREPLY.
# Usage: completion_test.sh COMPLETION_FILE GATESIM_BINARY
set -uo pipefail
completion=$(realpath "$1")
binary=$(realpath "$2")
framework=/usr/share/bash-completion/bash_completion
if [ ! -r "$framework" ]; then
  echo "SKIP: $framework is missing (package bash-completion)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/files/sub"
ln -s "$binary" "$work/bin/gatesim"
cd "$work/files" || exit 1
touch 'net one.txt' vec.txt wave.vcd c17.bench adder.aag

# shellcheck disable=SC1090
source "$framework"
# shellcheck disable=SC1090
source "$completion"
PATH="$work/bin:$PATH"

# Prints the completions of the command line $1 (the cursor at its end), one
# per line, sorted. Words break at blanks and at "=", as bash breaks them.
completions_of() {
  local line=$1 spaced=${1//=/ = }
  local -a words
  read -r -a words <<<"$spaced"
  [[ $line == *[[:blank:]=] ]] && words+=("")
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  local function_name
  function_name=$(complete -p gatesim | sed -n 's/.*-F \([^ ]*\).*/\1/p')
  "$function_name" gatesim "${words[-1]}" "${words[-2]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd'|'
}

failures=0
# Checks that the command line $1 completes to exactly the list $2 ("|"
# between entries).
expect() {
  local line=$1 wanted=$2 got
  got=$(completions_of "$line")
  if [[ $got != "$wanted" ]]; then
    echo "FAIL: '$line' completed to '$got', expected '$wanted'"
    failures=$((failures + 1))
  fi
}

if ! complete -p gatesim | grep -q -- '-F _gatesim'; then
  echo "FAIL: no completion function registered: $(complete -p gatesim 2>&1)"
  exit 1
fi

# The long options --help lists that start with $1 (the first long name on
# each option line), as expect() wants them.
long_options_from_help() {
  gatesim --help | sed -nE 's/^[[:blank:]]+(-[[:alnum:]],?[[:blank:]]*)?(--[[:alnum:]][[:alnum:]-]*).*/\2/p' |
    grep -- "^$1" | sort -u | paste -sd'|'
}

all_files='adder.aag|c17.bench|net one.txt|sub|vec.txt|wave.vcd'
# Options from --help, long and short names.
expect 'gatesim --lo' "$(long_options_from_help --lo)"
expect 'gatesim --v' "$(long_options_from_help --v)"
every_option=$(completions_of 'gatesim -q -')
for option in -l --load -o --output -r --run -e --expect --vcd --help --version; do
  if [[ "|$every_option|" != *"|$option|"* ]]; then
    echo "FAIL: 'gatesim -q -' completed to '$every_option', without $option"
    failures=$((failures + 1))
  fi
done
# Options that take a file: every file (names with blanks kept whole), or
# only waveforms after --vcd.
expect 'gatesim -q -l ' "$all_files"
expect 'gatesim --load n' 'net one.txt'
expect 'gatesim --run ' "$all_files"
expect 'gatesim --expect=' "$all_files"
expect 'gatesim -e v' 'vec.txt'
expect 'gatesim --output ' "$all_files"
expect 'gatesim --vcd ' 'sub|wave.vcd'
# A flag takes no file: options again.
expect 'gatesim --stats --q' "$(long_options_from_help --q)"
expect 'gatesim --quiet v' ''
# After "--" only file names.
expect 'gatesim -l vec.txt -- ' "$all_files"
if gatesim --help | grep -q -- '--import'; then
  expect 'gatesim --import ' 'adder.aag|c17.bench|sub'
  expect 'gatesim --format a' 'aiger|auto'
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures completion case(s) failed"
  exit 1
fi
echo "completion cases passed"
