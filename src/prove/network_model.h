// What one row of 0 and 1 on the primary inputs makes of a network's
// signals, worked out once for every row at the same time. It holds for
// networks whose gates come in driving order with at most one driver per
// signal: there one pass settles every signal, and whether a gate is ready
// does not depend on the row, so every signal is either undefined in every
// row or a function of the row (the same condition under which faults are
// simulated by patterns).
//
// A caller may rely on:
// - OutOfScope() names the first gate that breaks the condition, or
//   returns nullopt;
// - EvaluateStatically() follows the run of one row from the tables' values
//   now: each entry of the input list takes its column's value when it is a
//   primary input given in `inputs`, else undefined (a table leaves it `x`);
//   gates then run once in list order, a gate only when all its inputs are
//   defined. Values come back per signal of the compiled network; the
//   algebra decides what a value is (a graph literal, a word of rows).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/compiled_network.h"
#include "network/gate_types.h"

namespace gatesim::prove {

std::optional<std::string> OutOfScope(const CompiledNetwork& network,
                                      const std::vector<std::uint32_t>& gate_numbers);

// The number (from 1, in GateList, as --explain numbers gates) of each gate
// of the compiled network.
std::vector<std::uint32_t> CompiledGateNumbers(const NetworkTables& tables);

// A value is defined or not; when defined, the algebra's value.
template <class Value>
struct Static {
  bool defined = false;
  Value value{};
};

// Algebra: Value Constant(bool), Value And(Value, Value), Or, Xor, Not.
template <class Algebra>
std::vector<Static<typename Algebra::Value>> EvaluateStatically(
    const CompiledNetwork& network,
    const std::unordered_map<std::string_view, typename Algebra::Value>& inputs, Algebra& algebra) {
  using Value = typename Algebra::Value;
  std::vector<Static<Value>> values(network.signal_count());
  const std::vector<std::int8_t> initial = InitialValues(network);
  for (std::size_t s = 0; s < values.size(); ++s) {
    if (initial[s] == 0 || initial[s] == 1) values[s] = {true, algebra.Constant(initial[s] == 1)};
  }
  for (std::uint32_t s : network.input_signals) {
    auto found = inputs.find(network.names[s]);
    values[s] = found == inputs.end() ? Static<Value>{} : Static<Value>{true, found->second};
  }
  for (std::uint32_t g = 0; g < network.gate_count(); ++g) {
    bool ready = true;
    for (std::uint32_t p = network.pin_begin[g]; p < network.out_begin[g]; ++p) {
      ready = ready && values[network.pins[p]].defined;
    }
    if (!ready) continue;
    const GateType type = network.gate_types[g];
    Value result = algebra.Constant(type == GateType::kAnd);
    bool first = true;
    for (std::uint32_t p = network.pin_begin[g]; p < network.out_begin[g]; ++p) {
      const Value in = values[network.pins[p]].value;
      switch (type) {
        case GateType::kAnd:
        case GateType::kNot:  // NAND: the AND of the inputs, inverted below
          result = first ? in : algebra.And(result, in);
          break;
        case GateType::kOr:
          result = first ? in : algebra.Or(result, in);
          break;
        case GateType::kXor:
          result = first ? in : algebra.Xor(result, in);
          break;
      }
      first = false;
    }
    if (type == GateType::kNot) result = first ? algebra.Constant(false) : algebra.Not(result);
    for (std::uint32_t p = network.out_begin[g]; p < network.pin_begin[g + 1]; ++p) {
      values[network.pins[p]] = {true, result};
    }
  }
  return values;
}

}  // namespace gatesim::prove
