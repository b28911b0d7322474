#!/usr/bin/env bash
# Installs a gatesim .deb into this machine with apt-get, checks what a user
# gets (the version, the manual pages, the completion, the bundled examples
# run through the installed program) and removes the package again, also
# when a check fails. Every step has a time limit; any failure ends the
# script with a message and a status other than 0.
#
#   scripts/install_check.sh build/package/gatesim_0.1.0_amd64.deb
#
# A gatesim package that is already installed is left alone: the check is
# skipped (status 0) with a message, since removing it would undo the
# user's own install.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$#" -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 PACKAGE.deb" >&2
  exit 2
fi
deb=$(realpath "$1")
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo

die() {
  echo "install check FAILED: $*" >&2
  exit 1
}
installed() { dpkg-query -W -f='${Status}' gatesim 2>/dev/null | grep -q "install ok installed"; }

if installed; then
  echo "install check skipped: a gatesim package is already installed" \
    "(apt-get remove gatesim, then run this again)" >&2
  exit 0
fi

apt_get() {
  # The lock wait covers another apt run on the machine; timeout ends a hang.
  $SUDO env DEBIAN_FRONTEND=noninteractive timeout 600 \
    apt-get -y -q -o DPkg::Lock::Timeout=120 "$@" </dev/null
}
remove_package() {
  trap - EXIT
  if installed; then
    echo "== apt-get remove gatesim"
    apt_get remove gatesim >/dev/null || die "apt-get remove gatesim failed"
    ! installed || die "gatesim is still installed after apt-get remove"
  fi
}

echo "== apt-get install $deb"
trap remove_package EXIT
apt_get install "$deb" >/dev/null || die "apt-get install $deb failed"
installed || die "apt-get install succeeded but dpkg does not list gatesim as installed"

[ -x /usr/bin/gatesim ] || die "/usr/bin/gatesim is missing"
version=$(timeout 10 /usr/bin/gatesim --version) || die "gatesim --version failed"
wanted=$(dpkg-deb -f "$deb" Version)
[ "$version" = "gatesim $wanted" ] || die "gatesim --version says '$version', the package is $wanted"
echo "$version"

for page in gatesim gatesim-gui; do
  # -a: a copy installed by hand under /usr/local may come first.
  where=$(timeout 10 man -a -w "$page") || die "man -w $page finds no manual page"
  grep -qx "/usr/share/man/man1/$page.1.gz" <<<"$where" ||
    die "man -w $page gives '$where', not /usr/share/man/man1/$page.1.gz"
  echo "man -w $page: /usr/share/man/man1/$page.1.gz"
done
[ -f /usr/share/bash-completion/completions/gatesim ] || die "the bash completion is missing"
[ -x /usr/bin/gatesim-gui ] || die "gatesim-gui is missing"

work=$(mktemp -d)
trap 'rm -rf "$work"; remove_package' EXIT
examples=/usr/share/doc/gatesim/examples
(cd "$work" && timeout 30 /usr/bin/gatesim -q -l "$examples/Popis site.txt" -r "$examples/Vstupy.txt") ||
  die "the bundled example failed through the installed gatesim"
[ "$(cat "$work/Vystup.txt")" = $'0\n0' ] || die "the bundled example wrote '$(cat "$work/Vystup.txt")', not 0 and 0"
timeout 30 /usr/bin/gatesim -q -l "$examples/adder4/description.txt" -o "$work/sums.txt" \
  -e "$examples/adder4/expected.txt" -r "$examples/adder4/vectors.txt" ||
  die "the 4-bit adder does not match its expected sums through the installed gatesim"
echo "bundled examples ran through /usr/bin/gatesim"

rm -rf "$work"
trap - EXIT
remove_package
[ ! -e /usr/bin/gatesim ] || die "/usr/bin/gatesim is still there after removal"
echo "install check passed"
