// The pause between vectors, on a simulated clock: a progress sink told
// about once per interval whatever a vector costs, the clock read rarely,
// a slowdown noticed soon, and a stop seen at once.
#include "simulation/run_checkpoint.h"

#include <gtest/gtest.h>

namespace gatesim {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// The simulated time, moved on by the test, and how often it was read.
std::chrono::steady_clock::time_point now;
std::uint64_t readings = 0;

std::chrono::steady_clock::time_point FakeClock() {
  ++readings;
  return now;
}

struct Phase {
  nanoseconds per_call;
  std::uint64_t evaluations_per_call;
  nanoseconds length;
};

struct Tally {
  std::uint64_t told = 0;
  nanoseconds longest_silence{0};  // from one telling (or the start) to the next
};

// Passes through the phases in turn, each call costing its time.
Tally Simulate(const std::vector<Phase>& phases, nanoseconds interval) {
  now = {};
  readings = 0;
  Tally tally;
  auto last_told = now;
  RunControl control;
  control.progress_interval = interval;
  control.progress = [&](const RunCounts&) {
    ++tally.told;
    tally.longest_silence = std::max(tally.longest_silence, nanoseconds(now - last_told));
    last_told = now;
  };
  RunCheckpoint checkpoint(control, &FakeClock);
  RunCounts counts;
  for (const Phase& phase : phases) {
    for (auto end = now + phase.length; now < end;) {
      now += phase.per_call;
      ++counts.vectors;
      counts.gate_evaluations += phase.evaluations_per_call;
      EXPECT_TRUE(checkpoint.Pass(counts));
    }
  }
  tally.longest_silence = std::max(tally.longest_silence, nanoseconds(now - last_told));
  return tally;
}

TEST(RunCheckpoint, TellsAboutOncePerIntervalAndReadsTheClockRarely) {
  const Phase phases[] = {
      {nanoseconds(50), 5, std::chrono::seconds(2)},  // a small network's vectors
      {nanoseconds(20000), 2000, std::chrono::seconds(2)},
      {milliseconds(3), 300000, std::chrono::seconds(2)},
      {milliseconds(700), 1000, std::chrono::seconds(5)},  // slower than the interval
  };
  for (const Phase& phase : phases) {
    SCOPED_TRACE(std::to_string(phase.per_call.count()) + " ns per call");
    Tally tally = Simulate({phase}, milliseconds(100));
    const std::uint64_t calls = (phase.length + phase.per_call - nanoseconds(1)) / phase.per_call;
    const std::uint64_t intervals = phase.length / milliseconds(100);
    EXPECT_LE(tally.told, std::min(calls, intervals));
    EXPECT_GE(tally.told, std::min(calls, intervals) / 2);
    EXPECT_LE(tally.longest_silence, std::max<nanoseconds>(milliseconds(200), phase.per_call));
    // A few readings per interval, not one per call.
    EXPECT_LE(readings, std::min(calls + 1, 16 * intervals + 64));
  }
}

// Calls that turn a thousand times slower (vectors that take many passes)
// are noticed within a few intervals, not after the many calls that fast
// ones allowed between readings.
TEST(RunCheckpoint, NoticesVectorsThatTurnSlow) {
  Tally tally = Simulate({{nanoseconds(50), 5, std::chrono::seconds(2)},
                          {nanoseconds(50000), 5000, std::chrono::seconds(3)}},
                         milliseconds(100));
  EXPECT_LE(tally.longest_silence, milliseconds(300));
  EXPECT_GE(tally.told, 30u);
}

TEST(RunCheckpoint, ReadsTheClockSoonAfterAWait) {
  RunControl control;
  std::uint64_t told = 0;
  control.progress = [&](const RunCounts&) { ++told; };
  now = {};
  RunCheckpoint checkpoint(control, &FakeClock);
  RunCounts counts;
  // Fast calls make the readings rare ...
  for (int i = 0; i < 1000000; ++i) {
    now += nanoseconds(10);
    checkpoint.Pass(counts);
  }
  const std::uint64_t told_before = told;
  // ... then input comes slowly: each vector arrives after a wait.
  checkpoint.Waiting();
  now += std::chrono::seconds(1);
  checkpoint.Pass(counts);
  EXPECT_EQ(told, told_before + 1);
}

TEST(RunCheckpoint, IntervalZeroTellsEveryPassAndAStopIsSeenAtOnce) {
  volatile std::sig_atomic_t stop = 0;
  RunControl control;
  control.progress_interval = nanoseconds(0);
  std::vector<std::uint64_t> told;
  control.progress = [&](const RunCounts& counts) { told.push_back(counts.vectors); };
  control.stop = &stop;
  RunCheckpoint checkpoint(control);
  RunCounts counts;
  for (counts.vectors = 1; counts.vectors <= 3; ++counts.vectors) {
    EXPECT_TRUE(checkpoint.Pass(counts));
  }
  EXPECT_EQ(told, (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_FALSE(checkpoint.StopRequested());
  stop = 1;
  EXPECT_TRUE(checkpoint.StopRequested());
  EXPECT_FALSE(checkpoint.Pass(counts));
  EXPECT_EQ(told.size(), 3u);
}

}  // namespace
}  // namespace gatesim
