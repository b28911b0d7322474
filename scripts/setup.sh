#!/usr/bin/env bash
# Installs the Debian 12 packages gatesim needs to build, test and run.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
PACKAGES=(
  g++ cmake make
  libgtest-dev libgmock-dev
  libbenchmark-dev
  libcli11-dev
  nlohmann-json3-dev
  gtkwave
  qt6-base-dev qt6-base-dev-tools fonts-dejavu-core
  xvfb xauth xfonts-base twm xdotool x11-utils imagemagick
  clang libclang-rt-14-dev clang-format time
  help2man dpkg-dev lintian man-db bash-completion parallel python3 python3-cram
  yosys berkeley-abc
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
