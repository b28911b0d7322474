// The run loop of the compiled engine: decodes whole vectors from a
// VectorSource, evaluates blocks of 64 vectors at once where ParallelEvaluator
// allows it and single vectors on the sequential engine otherwise, and hands
// every output line to a sink, in order. Results, line by line, and the
// tables left behind are those of the literal run.
//
// Per-vector hooks (checking expected outputs, recording waveforms) fit in
// at the point where a line is handed on: the sequential engine's values, or
// ParallelEvaluator::Value() for a vector of a block, hold every signal's
// value after that vector.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "network/network_tables.h"
#include "simulation/vector_source.h"

namespace gatesim {

struct RunCounts {
  std::uint64_t vectors = 0;
  std::uint64_t passes = 0;
  std::uint64_t gate_evaluations = 0;
  std::uint64_t block_vectors = 0;  // of `vectors`, those evaluated in blocks
};

// Receives each output line ("\n" included); returns false to stop the run
// after that line.
using LineSink = std::function<bool(std::string_view line)>;

// Called now and then (every tenth of a second or so) with the counts so far.
using ProgressSink = std::function<void(const RunCounts& counts)>;

void RunCompiled(NetworkTables& tables, VectorSource& in, RunCounts& counts, const LineSink& sink,
                 const ProgressSink& progress);

}  // namespace gatesim
