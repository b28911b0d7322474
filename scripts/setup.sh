#!/usr/bin/env bash
# Installs the Debian 12 packages gatesim needs (see the README's
# "Dependencies"), only those not installed yet.
#   scripts/setup.sh           everything: build, run, test, package
#   scripts/setup.sh command   only what building and running the command
#                              gatesim needs (the compiler, cmake, two
#                              header libraries and the SAT solver), for scripts/demo.sh
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
COMMAND_PACKAGES=(
  g++ cmake make
  libcli11-dev
  nlohmann-json3-dev
  libcadical-dev
)
REST_PACKAGES=(
  libgtest-dev libgmock-dev
  libbenchmark-dev
  gtkwave
  qt6-base-dev qt6-base-dev-tools fonts-dejavu-core
  xvfb xauth xfonts-base twm xdotool x11-utils imagemagick
  clang libclang-rt-14-dev clang-format time
  help2man dpkg-dev lintian man-db bash-completion parallel python3 python3-cram python3-jsonschema
  yosys berkeley-abc
)
case "${1-}" in
  command) packages=("${COMMAND_PACKAGES[@]}") ;;
  "") packages=("${COMMAND_PACKAGES[@]}" "${REST_PACKAGES[@]}") ;;
  *)
    echo "usage: $0 [command]" >&2
    exit 2
    ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0
# The command's few packages alone, without what apt would recommend
# beside them: the first minute goes to building, not to installing.
recommends=()
[ "${1-}" != command ] || recommends=(--no-install-recommends)
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${recommends[@]}" "${missing[@]}"
