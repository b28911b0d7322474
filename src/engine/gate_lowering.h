// How a gate becomes two-operand steps over words, shared by every program
// that evaluates gates on words (two-valued, three-valued, and the fault
// simulator's), so that the gate rules are lowered in one place.
//
// A caller may rely on: the steps, applied in order with MasksOf() of their
// rule (lane_words.h), leave in `target` the gate's result by the rules of
// gate_rules.h for inputs that are 0 or 1; steps before the last store into
// `words.fold` only; the last step stores into `target` and reads no word
// the caller did not name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "network/gate_types.h"

namespace gatesim {

// Words a lowering may use beside the gate's own: constant all-zeros and
// all-ones words and a scratch word for folds.
struct LoweringWords {
  std::uint32_t zeros, ones, fold;
};

// Calls emit(a, b, out, rule, last) for each step of the gate `type` over
// `inputs`, computing into `target`.
template <typename Emit>
void LowerGate(GateType type, const std::uint32_t* inputs, std::size_t input_count,
               std::uint32_t target, const LoweringWords& words, Emit&& emit) {
  if (input_count == 0) {
    // The value of a gate without inputs: and 1, the others 0.
    const std::uint32_t constant = type == GateType::kAnd ? words.ones : words.zeros;
    emit(constant, constant, target, GateType::kAnd, true);
  } else if (input_count == 1) {
    // x op x is x for and and or (and ~x for NAND); xor needs x ^ 0.
    emit(inputs[0], type == GateType::kXor ? words.zeros : inputs[0], target, type, true);
  } else {
    // and, or and xor fold pairwise; "not" (NAND) folds as and until its
    // last step.
    const GateType fold = type == GateType::kNot ? GateType::kAnd : type;
    std::uint32_t folded = inputs[0];
    for (std::size_t i = 1; i + 1 < input_count; ++i) {
      emit(folded, inputs[i], words.fold, fold, false);
      folded = words.fold;
    }
    emit(folded, inputs[input_count - 1], target, type, true);
  }
}

}  // namespace gatesim
