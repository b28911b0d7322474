/*
 * Runs the network from its starting values once without a fault and once per fault, each time on
 * a private copy of the tables, and compares the output values vector by vector. Within a run the
 * values left by one vector are where the next one starts, so the vectors must go in file order.
 * The first detection ends the comparison for a fault, not its run, which has gone through the
 * whole text by then.
 */
#include "faults/serial_injection.h"

#include <optional>

#include "io/text_input.h"
#include "simulation/evaluation.h"
#include "simulation/logic_text.h"

namespace gatesim {

std::vector<std::vector<LogicValue>> RunWithFault(NetworkTables tables, std::string_view vectors,
                                                  const Fault* fault) {
  std::optional<ForcedSignal> forced;
  if (fault) forced = ForcedSignal{fault->signal, fault->stuck, fault->gate};
  const bool stem = fault && fault->gate == 0;
  // A stem fault holds its signal from the start, and over what a vector sets.
  if (stem) ValueOf(tables.Signals, fault->signal) = fault->stuck;
  TextInput in;
  in.OpenMemory(std::string(vectors));
  std::vector<std::vector<LogicValue>> lines;
  std::vector<LogicValue> values;
  while (!in.AtEnd()) {
    values.clear();
    int c = in.Get();
    for (std::size_t i = 0; i < tables.InputNames.size(); ++i) {
      // Where the text ends inside a vector, the inputs left over become undefined: "10" for three
      // inputs sets the third to kUndefined.
      values.push_back(c == kEndOfFile ? kUndefined
                                       : ValueOfCharacter(static_cast<unsigned char>(c)));
      // The last turn also takes the character after the vector, so three inputs use four reads.
      c = in.Get();
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::string_view name = tables.InputNames[i];
      ValueOf(tables.Signals, name) = stem && name == fault->signal ? fault->stuck : values[i];
    }
    EvaluateNetwork(tables, forced ? &*forced : nullptr);
    std::vector<LogicValue>& line = lines.emplace_back();
    for (std::string_view name : tables.OutputNames) {
      line.push_back(ValueOf(tables.Signals, name));
    }
  }
  return lines;
}

std::vector<FaultOutcome> SerialFaultSimulation(const NetworkTables& tables,
                                                std::string_view vectors,
                                                const std::vector<Fault>& faults) {
  const auto fault_free = RunWithFault(tables, vectors, nullptr);
  std::vector<FaultOutcome> outcomes(faults.size());
  for (std::size_t f = 0; f < faults.size(); ++f) {
    const auto faulty = RunWithFault(tables, vectors, &faults[f]);
    // Both runs read the same text for the same input names, so `v` is valid in both.
    for (std::size_t v = 0; v < fault_free.size(); ++v) {
      Record(outcomes[f], CompareOutputs(fault_free[v], faulty[v]), v + 1);
      if (outcomes[f].status == FaultStatus::kDetected) break;
    }
  }
  return outcomes;
}

}  // namespace gatesim
