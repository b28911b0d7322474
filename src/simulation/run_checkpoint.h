// The pause a run makes between vectors, or between blocks of them: it tells
// a progress sink the counts now and then, and it notices that the caller
// asked the run to stop. Both run paths (the literal evaluation and the
// compiled engine) pass through it, so what a caller gives here holds for
// every run.
//
// A caller may rely on:
// - the sink is called at most once per `progress_interval`, and at least
//   about once per interval while vectors keep being run, however fast or
//   slow each vector is;
// - Pass() costs a load and two comparisons when the clock is not due: the
//   clock is read every so many calls, a number that adapts so that it is
//   read a few times per interval, and at the latest after a fixed amount of
//   work (gate evaluations), should the vectors turn slow;
// - once *stop is non-zero, Pass() and StopRequested() say so.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>

#include "simulation/run_counts.h"

namespace gatesim {

// What a caller gives a run to watch and to stop it by.
struct RunControl {
  ProgressSink progress;  // or nothing
  // How often the sink is told the counts; 0 for every pass (tests).
  std::chrono::nanoseconds progress_interval = std::chrono::milliseconds(100);
  // Non-zero once the run is to stop (a signal handler may set it); the run
  // then ends at the next vector or block, its lines so far handed on
  // whole. nullptr: never.
  const volatile std::sig_atomic_t* stop = nullptr;
};

class RunCheckpoint {
 public:
  using Clock = std::chrono::steady_clock::time_point (*)();

  explicit RunCheckpoint(const RunControl& control, Clock clock = &std::chrono::steady_clock::now);

  bool StopRequested() const { return control_.stop != nullptr && *control_.stop != 0; }

  // Called after each vector or block; false when the run is to stop.
  bool Pass(const RunCounts& counts) {
    if (StopRequested()) return false;
    if (control_.progress && (++calls_ >= every_ || counts.gate_evaluations >= work_due_)) {
      Look(counts);
    }
    return true;
  }

  // The run is about to wait for input: vectors may now come slowly, so the
  // clock is read again soon after.
  void Waiting() { every_ = 1; }

 private:
  void Look(const RunCounts& counts);

  const RunControl& control_;
  Clock clock_;
  std::uint64_t calls_ = 0;
  std::uint64_t every_ = 1;     // calls from one reading of the clock to the next
  std::uint64_t work_due_ = 0;  // gate evaluations by the next reading at the latest
  std::chrono::steady_clock::time_point looked_;
  std::chrono::steady_clock::time_point told_;
};

}  // namespace gatesim
