#!/usr/bin/env bash
# Builds the Debian package gatesim_VERSION_ARCH.deb and prints its path on
# the last line of standard output.
#
#   scripts/package.sh               configure build/package afresh (the window
#                                    included, no tests, Debian's hardening
#                                    flags), build it and package it
#   scripts/package.sh BUILD_FOLDER  package what an already built folder
#                                    holds (scripts/test.sh passes build/default
#                                    so that CI does not compile twice)
#
# lintian then checks the package; an error from it fails this script.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

build=${1:-}
if [ -z "$build" ]; then
  build=build/package
  # The flags Debian builds its packages with: optimisation, stack
  # protection, fortified functions, read-only relocations bound at start.
  eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
  export CXXFLAGS="${CPPFLAGS:-} $CXXFLAGS" # CMake reads no CPPFLAGS
  cmake -S . -B "$build" --fresh -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGATESIM_BUILD_TESTS=OFF -DGATESIM_BUILD_GUI=ON \
    -DCMAKE_STRIP="$PWD/packaging/debian/strip.sh" >/dev/null
fi
if [ ! -f "$build/CPackConfig.cmake" ]; then
  echo "package.sh: $build: not a configured build folder" >&2
  exit 1
fi
cmake --build "$build" -j"$(nproc)"

rm -f "$build"/gatesim_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/gatesim_*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "package.sh: cpack wrote no single gatesim_*.deb in $build" >&2
  exit 1
fi
deb=${debs[0]}

# A build without help2man lacks the manual page; never ship that.
contents=$(dpkg-deb --contents "$deb")
for wanted in usr/bin/gatesim usr/bin/gatesim-gui usr/share/man/man1/gatesim.1.gz \
  usr/share/man/man1/gatesim-gui.1.gz usr/share/bash-completion/completions/gatesim \
  usr/share/doc/gatesim/copyright; do
  if ! grep -q " \./$wanted\$" <<<"$contents"; then
    echo "package.sh: $deb lacks /$wanted" >&2
    exit 1
  fi
done

echo "== lintian $deb"
set +e
lintian --display-info --fail-on error "$deb" 2>&1 | grep -v '^running with root privileges'
lintian_status=${PIPESTATUS[0]}
set -e
if [ "$lintian_status" -ne 0 ]; then
  echo "package.sh: lintian reports errors in $deb (status $lintian_status)" >&2
  exit 1
fi
echo "$deb"
