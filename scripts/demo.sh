#!/usr/bin/env bash
# Sets up, builds gatesim and runs the bundled example: loads
# "examples/Popis site.txt", runs "examples/Vstupy.txt" and prints the lines,
# which also go to build/default/Vystup.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target gatesim -j"$(nproc)" >/dev/null
cd build/default
./gatesim --load "../../examples/Popis site.txt" --run ../../examples/Vstupy.txt
