// The run loop of the compiled engine: decodes whole vectors from a
// VectorSource, evaluates blocks of 64 to 512 vectors at once where
// ParallelEvaluator allows it and single vectors on the sequential engine
// otherwise, and hands every output line to a sink, in order. Results, line by line, and the
// tables left behind are those of the literal run.
//
// Per-vector hooks (checking expected outputs, recording waveforms) fit in
// at the point where a line is handed on: the sequential engine's values, or
// ParallelEvaluator::Value() for a vector of a block, hold every signal's
// value after that vector.
#pragma once

#include "engine/vector_source.h"
#include "network/network_tables.h"
#include "simulation/run_counts.h"

namespace gatesim {

// On a streaming input, the vectors that have arrived are run (as a shorter
// block where the conditions allow) and `before_wait` is called before the
// run waits for more.
// `block_words`: the widest block in words of 64 vectors, or 0 for the
// evaluator's choice (ParallelEvaluator).
void RunCompiled(NetworkTables& tables, VectorSource& in, RunCounts& counts, const LineSink& sink,
                 const ProgressSink& progress, const WaitSink& before_wait = {},
                 std::size_t block_words = 0);

}  // namespace gatesim
