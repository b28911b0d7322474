#!/usr/bin/env bash
# Runs the hand-written examples of gatesim(1) exactly as printed, one after
# the other, as a normal user who starts inside a read-only copy of the
# installed examples folder (where the page sends them): each must succeed.
# /usr/share/doc/gatesim/examples in the commands is that copy, gatesim the
# built binary; gtkwave (a window) is left out.
# Usage: man_examples_test.sh GATESIM_H2M GATESIM_BINARY EXAMPLES_FOLDER
set -uo pipefail
h2m=$(realpath "$1")
binary=$(realpath "$2")
examples=$(realpath "$3")

# The installed folder belongs to root, and its files keep their usual
# modes (a copy of a read-only file would be read-only too): so the examples
# run as nobody, which takes root to start.
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null || ! id nobody >/dev/null 2>&1; then
  echo "SKIP: needs root, setpriv and the user nobody (the examples run as nobody)"
  exit 77
fi
as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -p "$work/doc" "$work/home" "$work/bin"
cp -r "$examples" "$work/doc/examples"
chmod -R u=rwX,go=rX "$work/doc"
ln -s "$binary" "$work/bin/gatesim"
chown nobody "$work/home"

# The .nf blocks of EXAMPLES, with roff's escapes undone.
awk '/^\[EXAMPLES\]/ { on = 1; next } /^\[/ { on = 0 }
     on && /^\.nf/ { block = 1; next } on && /^\.fi/ { block = 0; next }
     on && block' "$h2m" |
  sed -e 's/\\-/-/g' -e 's/\\e/\\/g' -e "s|/usr/share/doc/gatesim/examples|$work/doc/examples|g" |
  grep -v '^gtkwave ' >"$work/examples.sh"
if ! grep -q '^gatesim ' "$work/examples.sh"; then
  echo "FAIL: no gatesim example found in $h2m"
  exit 1
fi

cd "$work/doc/examples" || exit 1
output=$(timeout 60 "${as_user[@]}" env -i HOME="$work/home" PATH="$work/bin:/usr/bin:/bin" \
  LC_ALL=C.UTF-8 bash -ex "$work/examples.sh" 2>&1)
status=$?
if [ "$status" -ne 0 ]; then
  echo "FAIL: the examples of gatesim(1) stopped with exit status $status:"
  echo "$output"
  exit 1
fi
echo "the examples of gatesim(1) ran as printed ($(grep -c '^gatesim ' "$work/examples.sh") gatesim commands)"
