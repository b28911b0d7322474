// The run loop of the compiled engine: decodes whole vectors from a
// VectorSource, evaluates blocks of 64 to 512 vectors at once where
// ParallelEvaluator allows it and single vectors on the sequential engine
// otherwise, and hands every output line to a sink, in order. Results, line
// by line, and the tables left behind (unless the caller does without them)
// are those of the literal run.
//
// Per-vector hooks (checking expected outputs, recording waveforms) fit in
// at the point where a line is handed on: the sequential engine's values, or
// ParallelEvaluator::Value() for a vector of a block, hold every signal's
// value after that vector.
#pragma once

#include <memory>

#include "engine/vector_source.h"
#include "network/network_tables.h"
#include "simulation/run_checkpoint.h"
#include "simulation/run_counts.h"

namespace gatesim {

struct CompiledRunHooks {
  LineSink line;  // every line, unless `equal_lines` takes it
  // When set, takes the lines of a block whose lines have one length.
  EqualLinesSink equal_lines;
  // Told the counts after every block and every vector run alone; a stop
  // it asks for ends the run there, before anything of a later vector is
  // handed on.
  RunControl control;
  // On a streaming input, the vectors that have arrived are run (as a
  // shorter block where the conditions allow) and this is called before the
  // run waits for more.
  WaitSink before_wait;
  // The widest block in words of 64 vectors, or 0 for the evaluator's
  // choice (ParallelEvaluator).
  std::size_t block_words = 0;
  // False when the caller does not read the tables again: the final values
  // are then not written back, and Signals and WorkGate stay as the run
  // found them.
  bool write_back = true;
};

void RunCompiled(NetworkTables& tables, VectorSource& in, RunCounts& counts,
                 const CompiledRunHooks& hooks);

class CompiledRun;

// One run whose vectors come from several sources in turn, as if they were
// one file: the network is compiled once and the values carry over from
// the last vector of a source to the first of the next. Each source but the
// last must end after whole vectors (its last vector may lack only its
// discarded character). `hooks` must outlive the runner.
class CompiledRunner {
 public:
  CompiledRunner(NetworkTables& tables, const CompiledRunHooks& hooks);
  ~CompiledRunner();
  CompiledRunner(const CompiledRunner&) = delete;
  CompiledRunner& operator=(const CompiledRunner&) = delete;

  // Runs every vector of `in`; false when the sink or a stop ended it.
  bool Run(VectorSource& in, RunCounts& counts);
  // Writes the final values back into the tables (when the hooks ask for it).
  void Finish();

 private:
  std::unique_ptr<CompiledRun> run_;
};

}  // namespace gatesim
