#include "simulation/run_checkpoint.h"

#include <algorithm>

namespace gatesim {
namespace {

// Fast vectors on a small network run millions a second; this keeps the
// clock out of their way while a slow run still looks every few calls.
constexpr std::uint64_t kMostCallsBetweenLooks = std::uint64_t{1} << 20;
// Some milliseconds of the sequential engine, well under a second of the
// literal evaluation; blocks count their gate evaluations as the literal
// evaluation would, so they look more often than they need, still rarely.
constexpr std::uint64_t kMostWorkBetweenLooks = std::uint64_t{1} << 22;

}  // namespace

RunCheckpoint::RunCheckpoint(const RunControl& control, Clock clock)
    : control_(control), clock_(clock) {
  if (control_.progress) looked_ = told_ = clock_();
}

void RunCheckpoint::Look(const RunCounts& counts) {
  calls_ = 0;
  work_due_ = counts.gate_evaluations + kMostWorkBetweenLooks;
  const auto now = clock_();
  const auto interval = control_.progress_interval;
  // Aim at a few readings per interval: more calls between readings while
  // they come quickly, fewer as soon as they come slowly.
  const auto since = now - looked_;
  looked_ = now;
  if (since < interval / 8) {
    every_ = std::min(every_ * 2, kMostCallsBetweenLooks);
  } else if (since > interval / 2) {
    every_ = std::max<std::uint64_t>(every_ / 2, 1);
  }
  if (now - told_ < interval) return;
  told_ = now;
  control_.progress(counts);
}

}  // namespace gatesim
