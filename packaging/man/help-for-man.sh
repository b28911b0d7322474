#!/bin/sh
# help2man runs this in place of gatesim (named by GATESIM_BINARY). It passes
# every call through and changes only the layout of --help, never its words,
# so that the manual page lists exactly the options that --help lists:
#   "-l,--load FILE ..."  becomes  "-l, --load FILE"  (help2man's option form;
#                                   the "..." of a repeatable option is dropped)
#   "Example:"            becomes  "Examples:"  (help2man's EXAMPLES section)
#   any other unindented heading such as "Exit status:" becomes a section of
#   its own ("EXIT STATUS").
set -eu
: "${GATESIM_BINARY:?GATESIM_BINARY must name the gatesim binary}"
if [ "$#" -ne 1 ] || [ "$1" != --help ]; then
  exec "$GATESIM_BINARY" "$@"
fi
help=$("$GATESIM_BINARY" --help)
printf '%s\n' "$help" | sed -E \
  -e 's/^([[:blank:]]+-[[:alnum:]]),(--)/\1, \2/' \
  -e 's/^([[:blank:]]+-.*[A-Z]) \.\.\.( |$)/\1    \2/' \
  -e 's/^Example:$/Examples:/' \
  -e '/^(Usage|Options|Examples|Environment|Files):/b' \
  -e 's/^([A-Z][[:alnum:] ]{0,38}[[:alnum:]]):$/*\1*/'
