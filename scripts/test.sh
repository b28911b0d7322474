#!/usr/bin/env bash
# Installs everything (scripts/setup.sh), checks the C++ formatting, then
# builds and runs every test twice: an optimised build and a build under
# AddressSanitizer and UndefinedBehaviorSanitizer; then packages the
# optimised build and installs, checks and removes the package; last it
# builds the benchmarks (not run: their figures need a quiet machine), so
# that they keep compiling.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
echo "== format"
scripts/check_format.sh
scripts/check_sizes.py
jobs="$(nproc)"
for preset in default sanitize; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  ctest --preset "$preset" -j"$jobs"
done
echo "== package"
scripts/package.sh build/default
scripts/install_check.sh build/default/gatesim_*.deb
echo "== bench build"
# In the optimised build's folder, over the objects it has already: the
# benchmarks only need to keep compiling here, not a Release library of
# their own (their figures come from the bench preset on a quiet machine).
cmake -S . -B build/default -DGATESIM_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build/default -j"$jobs" --target gatesim_bench
