// The literal run: every vector of a text input through EvaluateNetwork on
// the tables, as the definition of what a run gives. The run in src/run/
// uses it when asked to, and whenever a caller watches every vector; the
// compiled engine must match it byte for byte.
#pragma once

#include <cstdint>
#include <string_view>

#include "io/text_input.h"
#include "network/network_tables.h"
#include "simulation/run_checkpoint.h"
#include "simulation/run_counts.h"

namespace gatesim {

// Sees the tables after every vector of a run: for waveforms and for
// explaining undefined outputs. `line` is the output line with its "\n".
class VectorObserver {
 public:
  virtual ~VectorObserver() = default;
  virtual void OnVector(std::uint64_t vector_number, const NetworkTables& tables,
                        std::string_view line) = 0;
};

// Runs every vector of `in`: each takes one character per input name ("0",
// "1", anything else or the end of the file -1) and one discarded
// character, then EvaluateNetwork, then its line goes to `sink` and
// `observer` (when given). On a streaming input `before_wait` is called
// before a read that may wait. `control` is told the counts after every
// vector (run_checkpoint.h); a stop it asks for ends the run before the
// next vector is evaluated, so that tables, observer and sink have seen the
// same whole vectors.
void RunLiteral(NetworkTables& tables, TextInput& in, RunCounts& counts, const LineSink& sink,
                VectorObserver* observer, const WaitSink& before_wait = {},
                const RunControl& control = {});

}  // namespace gatesim
