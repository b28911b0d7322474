#!/usr/bin/env bash
# scripts/demo.sh installs only the command's packages (scripts/setup.sh
# command), so its configure must not need what only the tests, the window
# or the benchmarks need. Configures the source tree with the options
# demo.sh passes, every such package made unfindable, and fails when that
# configure fails.
# Usage: demo_configure_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$(realpath "$1")
options=$(grep -E '^cmake --preset default' "$source_dir/scripts/demo.sh" | grep -oE -- '-D[A-Za-z_]+=[A-Za-z0-9]+')
[ -n "$options" ] || { echo "FAIL: scripts/demo.sh configures with no -D option"; exit 1; }
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
# shellcheck disable=SC2086 # one option a word
if ! output=$(timeout 120 cmake -S "$source_dir" -B "$build" $options \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON 2>&1); then
  echo "FAIL: the demo's configure needs more than the command's packages:"
  echo "$output"
  exit 1
fi
echo "the demo configures without GoogleTest, Qt, Google Benchmark and Python:" "${options//$'\n'/ }"
