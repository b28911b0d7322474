// A run whose vectors are made in memory and handed over piece by piece
// (the rows of a test table, say), never written to a file.
//
// A caller may rely on:
// - the pieces run as one run of their concatenation would: the network is
//   compiled once, values carry over from piece to piece, the counts and
//   the observer's vector numbers go on across pieces;
// - each piece is whole vectors, the last of them without its discarded
//   character (a piece "01\n10" is two vectors of two inputs);
// - RunOptions chooses the engine as for a file (an observer takes the
//   literal path) and gives the stop flag, the progress sink and the
//   block width; its files, descriptors and echo are not used here;
// - once the stop flag is set, Run() returns false at the next vector or
//   block, every line handed on so far whole.
#pragma once

#include <memory>
#include <string_view>

#include "engine/compiled_run.h"
#include "network/network_tables.h"
#include "run/vector_run.h"
#include "simulation/run_counts.h"

namespace gatesim {

class PieceRun {
 public:
  // `sink` receives every output line in order; returning false stops the
  // run. The tables must outlive the run.
  PieceRun(NetworkTables& tables, const RunOptions& options, LineSink sink);
  ~PieceRun();
  PieceRun(const PieceRun&) = delete;
  PieceRun& operator=(const PieceRun&) = delete;

  // Runs the vectors of one piece; false when the sink or a stop ended it.
  bool Run(std::string_view vectors);

  // Leaves the final values in the tables (unless the options said that
  // nobody reads them again). Call once, after the last piece.
  void Finish();

  const RunCounts& Counts() const { return counts_; }

 private:
  NetworkTables& tables_;
  RunOptions options_;
  LineSink sink_;
  CompiledRunHooks hooks_;
  std::unique_ptr<CompiledRunner> compiled_;  // null on the literal path
  RunCounts counts_;
};

}  // namespace gatesim
