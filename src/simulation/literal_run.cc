#include "simulation/literal_run.h"

#include "simulation/evaluation.h"
#include "simulation/logic_text.h"

namespace gatesim {

namespace {

// Reads one vector into Signals; every vector takes one character more than
// it has inputs.
void ReadVector(NetworkTables& tables, TextInput& in) {
  int c = in.Get();
  for (const std::string& name : tables.InputNames) {
    tables.Signals[name] =
        c == kEndOfFile ? kUndefined : ValueOfCharacter(static_cast<unsigned char>(c));
    c = in.Get();
  }
}

void FormatOutputs(NetworkTables& tables, std::string& line) {
  line.clear();
  for (const std::string& name : tables.OutputNames) AppendValue(line, tables.Signals[name]);
  line += '\n';
}

}  // namespace

void RunLiteral(NetworkTables& tables, TextInput& in, RunCounts& counts, const LineSink& sink,
                VectorObserver* observer, const WaitSink& before_wait) {
  std::string line;
  while (!in.AtEnd()) {
    if (in.Streaming() && in.Buffered() == 0 && before_wait && !before_wait()) return;
    ReadVector(tables, in);
    std::uint64_t passes = EvaluateNetwork(tables);
    ++counts.vectors;
    counts.passes += passes;
    counts.gate_evaluations += passes * tables.GateList.size();
    FormatOutputs(tables, line);
    if (observer) observer->OnVector(counts.vectors, tables, line);
    if (!sink(line)) return;
  }
}

}  // namespace gatesim
