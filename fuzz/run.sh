#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS, one after the other,
# at the lowest priority.
#
#   fuzz/run.sh [SECONDS] [TARGET...]     (default 60 s; targets: description session import)
#
# The corpus grows in build/fuzz/corpus/TARGET and is kept between runs; the
# seeds come from fuzz/seeds/TARGET (fuzz/make_seeds.py writes them). A
# crashing, leaking or hanging input is saved under build/fuzz/artifacts/TARGET
# and the script exits 1: fix the library, then keep the input as
# fuzz/regressions/TARGET/NAME, which the test suite replays. Each target's
# log is build/fuzz/logs/TARGET.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(description session import)

cmake --preset fuzz >/dev/null
nice -n 19 cmake --build --preset fuzz -j2 --target "${targets[@]/%/_fuzzer}" >/dev/null

status=0
for target in "${targets[@]}"; do
  corpus="build/fuzz/corpus/$target"
  artifacts="build/fuzz/artifacts/$target"
  log="build/fuzz/logs/$target.log"
  dict=fuzz/gatesim.dict
  [ -f "fuzz/$target.dict" ] && dict="fuzz/$target.dict"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  echo "== fuzzing $target for ${seconds}s"
  if nice -n 19 "build/fuzz/fuzz/${target}_fuzzer" "$corpus" "fuzz/seeds/$target" \
    -dict="$dict" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
    -max_len=4096 -artifact_prefix="$artifacts/" -print_final_stats=1 >"$log" 2>&1; then
    grep -E '^(Done|stat::new_units_added|stat::peak_rss_mb)' "$log" || true
  else
    status=1
    tail -n 40 "$log"
    echo "== $target found a failing input in $artifacts/ (full log: $log)"
  fi
done
exit "$status"
