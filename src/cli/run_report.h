// What the command tells about a run on standard error: a progress line
// while a long run goes on (only on a terminal), the --stats summary and the
// summary of the --expect check.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "diagnostics/expected_check.h"
#include "simulation/run_counts.h"

namespace gatesim {

// Shows "vectors done, vectors per second" on one line, rewritten in place,
// once a run has lasted about a second; Clear() removes it. Does nothing
// when disabled (standard error is not a terminal).
class ProgressDisplay {
 public:
  ProgressDisplay(std::FILE* err, bool enabled);
  ~ProgressDisplay() { Clear(); }
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  // The sink to put into RunOptions::progress (empty when disabled).
  ProgressSink Sink();
  // Counts the vectors as `unit` ("rows") out of `total`, shown as
  // "R of T rows (P%)"; 0 for no total.
  void SetTotal(std::uint64_t total, const char* unit) {
    total_ = total;
    unit_ = unit;
  }
  void Clear();

 private:
  void Show(const RunCounts& counts);

  std::FILE* err_;
  bool enabled_;
  bool shown_ = false;
  std::uint64_t total_ = 0;
  const char* unit_ = "vectors";
  std::chrono::steady_clock::time_point start_;
};

// "FILE: V vectors, P passes, G gate evaluations in S s (X vectors/s,
// Y gate evaluations/s; B vectors in blocks of 64 to 512, T of them three-valued,
// O one at a time)": the paths are those of engine/parallel_evaluator.h.
std::string FormatRunStats(const std::string& file, const RunCounts& counts, double seconds);

// "EXPECTED: C vectors compared, M mismatched", then ", 1 not compared (the
// vector at the end of the file)" and ", S expected lines without a vector"
// when there are such.
std::string FormatExpectedSummary(const std::string& expected_file, const ExpectedCheck& check);

}  // namespace gatesim
