/*
 * Matches the type text exactly, in lower case; any other text, the empty one included, gives no
 * type.
 */
#include "simulation/gate_rules.h"

namespace gatesim {

std::optional<GateType> FindGateType(std::string_view text) {
  if (text == "not") return GateType::kNot;
  if (text == "or") return GateType::kOr;
  if (text == "and") return GateType::kAnd;
  if (text == "xor") return GateType::kXor;
  return std::nullopt;
}

}  // namespace gatesim
