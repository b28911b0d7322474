/*
 * Runs vectors one at a time directly on the tables: read the characters, set the signals,
 * evaluate the network, count, format the line, then show it to the observer and the sink. The
 * values wait in a separate vector until all of them are read, so a stop in mid-read leaves
 * Signals as the last whole vector left it. The loop ends with the input, or earlier when the
 * sink, before_wait or a stop request says so.
 */
#include "simulation/literal_run.h"

#include <vector>

#include "simulation/evaluation.h"
#include "simulation/logic_text.h"

namespace gatesim {

namespace {

// Reads one vector's values; every vector takes one character more than it
// has inputs.
void ReadVector(std::size_t inputs, TextInput& in, std::vector<LogicValue>& values) {
  values.clear();
  int c = in.Get();
  for (std::size_t i = 0; i < inputs; ++i) {
    values.push_back(c == kEndOfFile ? kUndefined
                                     : ValueOfCharacter(static_cast<unsigned char>(c)));
    // After the last input this read takes the discarded character. With 3 inputs and only "10"
    // left, the values become 1, 0, -1.
    c = in.Get();
  }
}

void SetInputs(NetworkTables& tables, const std::vector<LogicValue>& values) {
  for (std::size_t i = 0; i < values.size(); ++i)
    ValueOf(tables.Signals, tables.InputNames[i]) = values[i];
}

void FormatOutputs(NetworkTables& tables, std::string& line) {
  line.clear();
  for (std::string_view name : tables.OutputNames) AppendValue(line, ValueOf(tables.Signals, name));
  line += '\n';
}

}  // namespace

void RunLiteral(NetworkTables& tables, TextInput& in, RunCounts& counts, const LineSink& sink,
                VectorObserver* observer, const WaitSink& before_wait, const RunControl& control) {
  RunCheckpoint checkpoint(control);
  in.StopWhen(control.stop);
  std::string line;
  std::vector<LogicValue> values;
  while (!in.AtEnd()) {
    if (in.Streaming() && in.Buffered() == 0) {
      if (before_wait && !before_wait()) return;
      checkpoint.Waiting();
    }
    ReadVector(tables.InputNames.size(), in, values);
    // A stop may have cut the vector short: it is dropped, not run.
    if (checkpoint.StopRequested()) return;
    SetInputs(tables, values);
    std::uint64_t passes = EvaluateNetwork(tables);
    ++counts.vectors;
    counts.passes += passes;
    // Every gate counts in every pass: 3 passes over 5 gates add 15.
    counts.gate_evaluations += passes * tables.GateList.size();
    FormatOutputs(tables, line);
    if (observer) observer->OnVector(counts.vectors, tables, line);
    if (!sink(line) || !checkpoint.Pass(counts)) return;
  }
}

}  // namespace gatesim
