// The four gate types as a start value plus a step applied once per input.
// Inputs reaching a rule are always 0 or 1: a gate is evaluated only when
// every input is defined.
#pragma once

#include "network/gate_types.h"
#include "network/network_tables.h"

namespace gatesim {

// The result of a gate without inputs.
constexpr LogicValue StartValue(GateType type) { return type == GateType::kAnd ? 1 : 0; }

// Folds one input (0 or 1) into the running result.
constexpr LogicValue ApplyInput(GateType type, LogicValue result, LogicValue input) {
  switch (type) {
    case GateType::kNot:  // 1 as soon as one input is 0: an inverter, or NAND
      return input == 0 ? 1 : result;
    case GateType::kOr:
      return input == 1 ? 1 : result;
    case GateType::kAnd:
      return input == 0 ? 0 : result;
    case GateType::kXor:
      return input == 1 ? 1 - result : result;
  }
  return result;
}

}  // namespace gatesim
