#!/bin/sh
# The strip that scripts/package.sh gives CPack: like Debian's dh_strip, it
# also drops the compiler's .comment and .note sections, which nothing reads.
exec strip --remove-section=.comment --remove-section=.note "$@"
