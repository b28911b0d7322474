/*
 * Checks the gate rules by folding input lists through StartValue and ApplyInput, and checks that
 * type names are matched exactly.
 */
#include "simulation/gate_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace gatesim {
namespace {

// With no inputs the result is the bare StartValue, so width 0 below tests the start values
// themselves.
LogicValue Fold(GateType type, const std::vector<LogicValue>& inputs) {
  LogicValue result = StartValue(type);
  for (LogicValue input : inputs) result = ApplyInput(type, result, input);
  return result;
}

// Every input combination of up to four inputs, against the rules in words.
TEST(GateRules, MatchTheirDefinitionsOnAllInputCombinations) {
  for (int width = 0; width <= 4; ++width) {
    // Each bit of the counter is one input, giving 1 + 2 + 4 + 8 + 16 = 31 combinations over the
    // five widths.
    for (int bits = 0; bits < (1 << width); ++bits) {
      std::vector<LogicValue> inputs;
      int ones = 0;
      for (int i = 0; i < width; ++i) {
        inputs.push_back((bits >> i) & 1);
        ones += (bits >> i) & 1;
      }
      int zeros = width - ones;
      SCOPED_TRACE(::testing::Message() << "width " << width << " bits " << bits);
      // With several inputs, not gives 1 as soon as one of them is 0, the inverse of and.
      EXPECT_EQ(Fold(GateType::kNot, inputs), zeros > 0 ? 1 : 0);
      EXPECT_EQ(Fold(GateType::kOr, inputs), ones > 0 ? 1 : 0);
      EXPECT_EQ(Fold(GateType::kAnd, inputs), zeros > 0 ? 0 : 1);
      EXPECT_EQ(Fold(GateType::kXor, inputs), ones % 2);
    }
  }
}

TEST(GateRules, TypeNamesMatchExactly) {
  EXPECT_EQ(FindGateType("not"), GateType::kNot);
  EXPECT_EQ(FindGateType("or"), GateType::kOr);
  EXPECT_EQ(FindGateType("and"), GateType::kAnd);
  EXPECT_EQ(FindGateType("xor"), GateType::kXor);
  // Case and surrounding spaces count, so near misses must find no type.
  for (const char* other : {"AND", "And", "and ", " or", "", "nand", "in", "out"}) {
    EXPECT_FALSE(FindGateType(other)) << '"' << other << '"';
  }
}

}  // namespace
}  // namespace gatesim
