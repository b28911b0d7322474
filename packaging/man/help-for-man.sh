#!/bin/sh
# help2man runs this in place of gatesim (named by GATESIM_BINARY). It passes
# every call through and changes only the layout of --help, never its words,
# so that the manual page lists exactly the options that --help lists:
#   "-l,--load FILE ..."  becomes  "-l, --load FILE"  (help2man's option form;
#                                   the "..." of a repeatable option is dropped,
#                                   and a choice "NAME:{a,b}" is shown as NAME)
#   the examples block ("Example:" or "Examples:" and the indented lines
#                         under it) is left out here: help2man would fill it
#                         into one paragraph. `help-for-man.sh --man-examples
#                         FILE` writes it instead into FILE as an include for
#                         help2man that keeps every example on its own lines.
#   any other unindented heading such as "Exit status:" becomes a section of
#   its own ("EXIT STATUS").
set -eu
: "${GATESIM_BINARY:?GATESIM_BINARY must name the gatesim binary}"

# The help with the examples block cut out (when $1 is "rest") or only the
# example lines, their common indent removed (when $1 is "examples").
split_help() {
  "$GATESIM_BINARY" --help | awk -v want="$1" '
    /^Examples?:[[:blank:]]*$/ { inside = 1; next }
    inside && /^[^[:blank:]]/ { inside = 0 }
    !inside { if (want == "rest") print; next }
    want == "examples" { lines[++n] = $0 }
    END {
      if (want != "examples") exit
      while (n > 0 && lines[n] ~ /^[[:blank:]]*$/) n--
      indent = -1
      for (i = 1; i <= n; i++) {
        if (lines[i] ~ /^[[:blank:]]*$/) continue
        match(lines[i], /^[[:blank:]]*/)
        if (indent < 0 || RLENGTH < indent) indent = RLENGTH
      }
      for (i = 1; i <= n; i++) print substr(lines[i], indent + 1)
    }'
}

case "${1-}" in
  --help) [ "$#" -eq 1 ] || exec "$GATESIM_BINARY" "$@" ;;
  --man-examples)
    exec >"${2:?--man-examples needs the file to write}"
    examples=$(split_help examples)
    [ -n "$examples" ] || exit 0
    printf '%s\n' '[EXAMPLES]' '.PP' \
      'The examples that' '.B gatesim \-\-help' 'shows, each on its own lines;' \
      'a file they name that the examples folder does not hold stands for one' \
      'of your own:' '.IP' '.nf'
    # Roff reads a backslash, a leading dot or quote and "-" as its own.
    printf '%s\n' "$examples" | sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^[.']/\\\\\\&&/"
    printf '%s\n' '.fi'
    exit 0
    ;;
  *) exec "$GATESIM_BINARY" "$@" ;;
esac
split_help rest | sed -E \
  -e 's/^([[:blank:]]+-[[:alnum:]]),(--)/\1, \2/' \
  -e '/^[[:blank:]]+-/s/([A-Z][A-Z_]*):\{[^}]*\}/\1/' \
  -e 's/^([[:blank:]]+-.*[^[:blank:]]) \.\.\.(  |$)/\1    \2/' \
  -e 's/[[:blank:]]+$//' \
  -e '/^(Usage|Options|Environment|Files):/b' \
  -e 's/^([A-Z][[:alnum:] ]{0,38}[[:alnum:]]):$/*\1*/'
