#!/usr/bin/env bash
# Fails when the manual pages drift from the program: every long option that
# `gatesim --help` lists must be in gatesim(1), with an entry of its own
# that shows its argument as a plain word, every option the page names must
# still exist, every example of --help must stand on its own line, the
# sections a manual page is read by must be there, and both pages must
# render without a warning from man/groff.
# Usage: man_page_check.sh GATESIM_BINARY GATESIM_PAGE_GZ GATESIM_GUI_PAGE_GZ
set -uo pipefail
binary=$1 page=$2 gui_page=$3
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The page's text as a reader sees it, without fonts and with plain hyphens.
plain_text() {
  zcat "$1" | sed -E 's/\\-/-/g; s/\\f(\(..|\[[^]]*\]|.)//g; s/\\&//g'
}
options_in() { grep -oE -- '--[[:alnum:]][[:alnum:]-]*' | sort -u; }

help_options=$("$binary" --help | options_in)
page_text=$(plain_text "$page")
page_options=$(options_in <<<"$page_text")
[ -n "$help_options" ] || fail "gatesim --help lists no long option"
for option in $help_options; do
  grep -qx -- "$option" <<<"$page_options" || fail "$option is in --help but not in $page"
done
for option in $page_options; do
  grep -qx -- "$option" <<<"$help_options" || fail "$page names $option, which --help does not list"
done

# Every long option has its own entry in OPTIONS, not just a mention.
options_section=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' <<<"$page_text")
for option in $help_options; do
  grep -qE -- "^(-[[:alnum:]], )?$option( |\$)" <<<"$options_section" ||
    fail "$option has no entry of its own in the OPTIONS section"
done

# The help's notation for repetition ("FILE ...") and for a choice
# ("NAME:{a,b}") is not the page's.
while IFS= read -r entry; do
  case $entry in
    *' ...'* | *':{'*) fail "the OPTIONS entry '$entry' keeps the help's notation" ;;
  esac
done < <(grep -E -- '^(-[[:alnum:]], )?--[[:alnum:]]' <<<"$options_section")

# Each example of --help on its own line of the page as a reader sees it
# (wide, so that a filled paragraph would show as one long line).
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=250 man -E UTF-8 -l "$page" 2>/dev/null | col -bx |
  sed -E 's/^[[:blank:]]+//; s/[[:blank:]]+$//')
help_examples=$("$binary" --help | awk '/^Examples?:[[:blank:]]*$/ { on = 1; next } on && /^[^[:blank:]]/ { on = 0 } on')
while IFS= read -r example; do
  example=$(sed -E 's/^[[:blank:]]+//; s/[[:blank:]]+$//' <<<"$example")
  [ -z "$example" ] || grep -qxF -- "$example" <<<"$rendered" ||
    fail "the example '$example' of --help is not a line of its own in $page"
done <<<"$help_examples"

check_sections() {
  local file=$1 text
  shift
  text=$(plain_text "$file")
  for section in "$@"; do
    grep -qE "^\.SH \"?$section\"?\$" <<<"$text" || fail "$file has no section $section"
  done
}
check_sections "$page" NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES "SEE ALSO"
check_sections "$gui_page" NAME SYNOPSIS DESCRIPTION "EXIT STATUS" "SEE ALSO"
grep -qE '^gatesim \\?- ' <<<"$page_text" || fail "$page: NAME is not 'gatesim - ...'"

# The window ends with 0 when it was closed and with 1 when no window system
# can be reached; its page names both.
gui_exit_statuses=$(plain_text "$gui_page" | sed -n '/^\.SH "\?EXIT STATUS/,/^\.SH/p' |
  grep -A1 '^\.TP' | grep -oE '^\.B [0-9]+' | cut -d' ' -f2 | tr '\n' ' ')
[ "$gui_exit_statuses" = "0 1 " ] ||
  fail "$gui_page: EXIT STATUS names '${gui_exit_statuses}', not 0 and 1"

for file in "$page" "$gui_page"; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$file renders with warnings: $warnings"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures manual page check(s) failed"
  exit 1
fi
echo "manual pages match gatesim --help ($(wc -w <<<"$help_options") long options)"
