#include "engine/compiled_evaluation.h"

namespace gatesim {

bool EvaluateCompiledPass(const CompiledNetwork& network, std::int8_t* values) {
  const std::uint32_t* pins = network.pins.data();
  const std::uint32_t* pin_begin = network.pin_begin.data();
  const std::uint32_t* out_begin = network.out_begin.data();
  const std::size_t gates = network.gate_count();
  bool defined_new = false;
  for (std::size_t g = 0; g < gates; ++g) {
    // Values are -1, 0, 1 (kNotEntered is never an input). Folding the bytes
    // with AND, OR and XOR gives readiness (bit 7 of the OR: some -1) and every
    // rule (bit 0) without a branch per input.
    std::uint8_t all = 0xFF, any = 0, parity = 0;
    for (std::uint32_t p = pin_begin[g], end = out_begin[g]; p < end; ++p) {
      std::uint8_t v = static_cast<std::uint8_t>(values[pins[p]]);
      all &= v;
      any |= v;
      parity ^= v;
    }
    if (any & 0x80) continue;
    std::int8_t result = 0;
    // No default: a type added to the list without a rule here is a warning.
    switch (network.gate_types[g]) {
      case GateType::kNot:
        result = static_cast<std::int8_t>((all & 1) ^ 1);
        break;
      case GateType::kOr:
        result = static_cast<std::int8_t>(any & 1);
        break;
      case GateType::kAnd:
        result = static_cast<std::int8_t>(all & 1);
        break;
      case GateType::kXor:
        result = static_cast<std::int8_t>(parity & 1);
        break;
    }
    for (std::uint32_t p = out_begin[g], end = pin_begin[g + 1]; p < end; ++p) {
      std::int8_t& out = values[pins[p]];
      defined_new |= out == kUndefined;
      out = result;
    }
  }
  return defined_new;
}

std::uint64_t EvaluateCompiled(const CompiledNetwork& network, std::vector<std::int8_t>& values) {
  for (std::uint64_t passes = 1;; ++passes) {
    bool defined_new = EvaluateCompiledPass(network, values.data());
    if (!defined_new) return passes;
    bool all_defined = true;
    for (std::uint32_t output : network.output_signals) {
      if (values[output] == kUndefined) all_defined = false;
    }
    if (all_defined) return passes;
  }
}

}  // namespace gatesim
