/*
 * Checks that one pass over the gates in list order can settle every signal. The scope check
 * records each signal's driver first and then compares each gate's inputs with that record, using
 * gate numbers only for its messages. Those numbers count gates of unrecognized type too, so they
 * match places in GateList.
 */
#include "prove/network_model.h"

#include "io/quoting.h"

namespace gatesim::prove {

std::vector<std::uint32_t> CompiledGateNumbers(const NetworkTables& tables) {
  std::vector<std::uint32_t> numbers;
  std::uint32_t number = 0;
  for (const GateRecord& gate : tables.GateList) {
    ++number;
    if (FindGateType(GateTypeText(gate))) numbers.push_back(number);
  }
  return numbers;
}

std::optional<std::string> OutOfScope(const CompiledNetwork& network,
                                      const std::vector<std::uint32_t>& gate_numbers) {
  constexpr std::uint32_t kNone = 0xffffffffU;
  std::vector<std::uint32_t> driver(network.signal_count(), kNone);
  for (std::uint32_t g = 0; g < network.gate_count(); ++g) {
    // A gate's pins lie together, inputs first: outputs run from out_begin[g] up to the next
    // gate's pin_begin.
    for (std::uint32_t p = network.out_begin[g]; p < network.pin_begin[g + 1]; ++p) {
      const std::uint32_t s = network.pins[p];
      if (driver[s] != kNone) {
        return "gates " + std::to_string(gate_numbers[driver[s]]) + " and " +
               std::to_string(gate_numbers[g]) + " both drive " + QuoteName(network.names[s]);
      }
      driver[s] = g;
    }
  }
  for (std::uint32_t g = 0; g < network.gate_count(); ++g) {
    for (std::uint32_t p = network.pin_begin[g]; p < network.out_begin[g]; ++p) {
      const std::uint32_t s = network.pins[p];
      // Gate 2 may read what gate 1 drives, but not what gate 2 or 5 drives; a signal without a
      // driver passes.
      if (driver[s] != kNone && driver[s] >= g) {
        return "gate " + std::to_string(gate_numbers[g]) + " reads " + QuoteName(network.names[s]) +
               ", which " +
               (driver[s] == g
                    ? std::string("it drives itself")
                    : "gate " + std::to_string(gate_numbers[driver[s]]) + " after it drives");
      }
    }
  }
  return std::nullopt;
}

}  // namespace gatesim::prove
