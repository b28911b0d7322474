#!/usr/bin/env bash
# Installs only what the command gatesim needs, builds it and runs the
# bundled example: loads "examples/Popis site.txt", runs
# "examples/Vstupy.txt" and prints the lines, which also go to
# build/default/Vystup.txt. The tests and the window are left out of this
# build (they need more packages); `cmake --preset default` and
# scripts/test.sh turn them on again.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh command
cmake --preset default -DGATESIM_BUILD_TESTS=OFF -DGATESIM_BUILD_GUI=OFF >/dev/null
cmake --build --preset default --target gatesim -j"$(nproc)" >/dev/null
cd build/default
./gatesim --load "../../examples/Popis site.txt" --run ../../examples/Vstupy.txt
