/*
 * Runs one gate, then whole networks, on tables built by hand and compares signal values and pass
 * counts with worked results. The gate tests fix when a result is stored: the type must be known
 * and no input undefined. The network tests build on that, since a gate skipped in one pass can
 * fire in a later one once its inputs are defined. Results live in Signals and are overwritten in
 * place, so the order of GateList decides both the number of passes and which values a gate reads.
 * Describe turns the tables into text, which also exposes names that a look-up has added.
 */
#include "simulation/evaluation.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace gatesim {
namespace {

using testing::Describe;

// Roles are keyed by signal name, so a name given in both lists ends up as an output only: the
// second loop overwrites the first.
GateRecord Gate(const std::string& type, std::initializer_list<const char*> inputs,
                std::initializer_list<const char*> outputs) {
  GateRecord gate{{kTypeKey, type}};
  for (const char* name : inputs) gate[name] = kRoleIn;
  for (const char* name : outputs) gate[name] = kRoleOut;
  return gate;
}

struct SingleGateCase {
  GateRecord gate;
  std::vector<LogicValue> inputs;  // values of i0, i1, ...
  LogicValue expected_out;         // -1: nothing stored
};

TEST(EvaluateGate, StoresResultOnlyForReadyGatesOfKnownType) {
  GateRecord no_type{{"i0", kRoleIn}, {"out", kRoleOut}};
  // An undefined input blocks the result even where a defined one would settle it: and of 0 and -1
  // stores nothing. Gates without inputs do store a result, 1 for and, 0 for the other types.
  const SingleGateCase cases[] = {
      {Gate("not", {"i0"}, {"out"}), {1}, 0},
      {Gate("not", {"i0"}, {"out"}), {0}, 1},
      {Gate("not", {"i0", "i1"}, {"out"}), {1, 1}, 0},
      {Gate("not", {"i0", "i1"}, {"out"}), {1, 0}, 1},
      {Gate("xor", {"i0", "i1", "i2"}, {"out"}), {1, 1, 1}, 1},
      {Gate("xor", {"i0", "i1"}, {"out"}), {1, 1}, 0},
      {Gate("xor", {"i0", "i1"}, {"out"}), {1, 0}, 1},
      {Gate("not", {}, {"out"}), {}, 0},
      {Gate("or", {}, {"out"}), {}, 0},
      {Gate("xor", {}, {"out"}), {}, 0},
      {Gate("and", {}, {"out"}), {}, 1},
      {Gate("AND", {"i0"}, {"out"}), {1}, -1},
      {Gate("and ", {"i0"}, {"out"}), {1}, -1},
      {Gate("", {"i0"}, {"out"}), {1}, -1},
      {no_type, {1}, -1},
      {Gate("and", {"i0", "i1"}, {"out"}), {0, -1}, -1},
  };
  for (const SingleGateCase& c : cases) {
    NetworkTables tables;
    // Starting from undefined separates "nothing stored" from a stored 0 or 1.
    tables.Signals["out"] = kUndefined;
    for (std::size_t i = 0; i < c.inputs.size(); ++i) {
      tables.Signals["i" + std::to_string(i)] = c.inputs[i];
    }
    tables.GateList.push_back(c.gate);
    EvaluateGate(tables, tables.GateList[0]);
    GateRecord record = c.gate;
    EXPECT_EQ(tables.Signals["out"], c.expected_out) << Describe(tables);
    EXPECT_EQ(tables.GateList[0], record) << "the evaluation must not change GateList";
  }
}

TEST(EvaluateGate, AllOutputsReceiveTheResultAndNoOutputsChangeNothing) {
  NetworkTables tables;
  tables.Signals = {{"a", 0}, {"p", -1}, {"q", 1}};
  // not(0) = 1 goes to both outputs, so p turns from -1 to 1 and q keeps its 1. The second gate
  // has nowhere to store its 0.
  EvaluateGate(tables, Gate("not", {"a"}, {"p", "q"}));
  EvaluateGate(tables, Gate("and", {"a"}, {}));
  EXPECT_EQ(Describe(tables), "S{a=0 p=1 q=1} I[] O[] G[]");
}

TEST(EvaluateGate, ReadinessLooksUpEveryInput) {
  NetworkTables tables;
  // b is missing on purpose. Its look-up enters it as 0 although a is already undefined, so the
  // result shows that the scan does not end at the first undefined input.
  tables.Signals = {{"a", -1}, {"z", -1}};
  EvaluateGate(tables, Gate("or", {"a", "b"}, {"z"}));
  EXPECT_EQ(Describe(tables), "S{a=-1 b=0 z=-1} I[] O[] G[]");
}

// GateList: z = f(y) listed before y = g(x).
NetworkTables OutOfOrderChain(LogicValue x, LogicValue y, LogicValue z) {
  NetworkTables tables;
  tables.Signals = {{"x", x}, {"y", y}, {"z", z}};
  tables.OutputNames = {"z"};
  tables.GateList = {Gate("not", {"y"}, {"z"}), Gate("not", {"x"}, {"y"})};
  return tables;
}

TEST(EvaluateNetwork, PassesRepeatUntilOutputsAreDefined) {
  NetworkTables tables = OutOfOrderChain(1, -1, -1);
  // Pass 1 skips the first gate because y is undefined, then sets y = not(1) = 0. Pass 2 sets z =
  // not(0) = 1.
  EXPECT_EQ(EvaluateNetwork(tables), 2u);
  EXPECT_EQ(Describe(tables).substr(0, 14), "S{x=1 y=0 z=1}");
}

TEST(EvaluateNetwork, DefinedOutputsNeedOnePassAndReadStaleValues) {
  NetworkTables tables = OutOfOrderChain(1, 1, 1);
  EXPECT_EQ(EvaluateNetwork(tables), 1u);
  // A second pass would give z = not(0) = 1, but defined outputs end the run after the first.
  EXPECT_EQ(tables.Signals["z"], 0) << "z comes from y as it was before the pass";
  EXPECT_EQ(tables.Signals["y"], 0);
}

TEST(EvaluateNetwork, ChainInDrivingOrderNeedsOnePassAndLaterDriverWins) {
  NetworkTables tables;
  tables.Signals = {{"a", 1}, {"b", -1}, {"c", -1}};
  tables.OutputNames = {"c"};
  // b = 1, then not stores 0 in c and or replaces it with 1.
  tables.GateList = {Gate("and", {"a"}, {"b"}), Gate("not", {"b"}, {"c"}),
                     Gate("or", {"b"}, {"c"})};
  EXPECT_EQ(EvaluateNetwork(tables), 1u);
  EXPECT_EQ(tables.Signals["c"], 1);
}

TEST(EvaluateNetwork, StopsAtFirstPassThatDefinesNothingNew) {
  struct Case {
    const char* name;
    // In the initializers the third braced list is OutputNames and the fourth is GateList. For the
    // reversed chain, pass 1 defines b, pass 2 defines c, and pass 3 finds nothing new while u is
    // still undefined.
    NetworkTables tables;
    std::uint64_t passes;
    const char* after;
  } cases[] = {
      {"loop that starts undefined",
       {{{"p", -1}, {"q", -1}},
        {},
        {"q"},
        {Gate("not", {"p"}, {"q"}), Gate("not", {"q"}, {"p"})},
        {}},
       1,
       "S{p=-1 q=-1}"},
      {"undriven output after a reversed chain",
       {{{"a", 1}, {"b", -1}, {"c", -1}, {"u", -1}},
        {},
        {"c", "u"},
        {Gate("or", {"b"}, {"c"}), Gate("or", {"a"}, {"b"})},
        {}},
       3,
       "S{a=1 b=1 c=1 u=-1}"},
      {"unknown type never defines its output",
       {{{"a", 1}, {"y", -1}}, {}, {"y"}, {Gate("nand", {"a"}, {"y"})}, {}},
       1,
       "S{a=1 y=-1}"},
      {"a name entered by a look-up is not progress",
       {{{"u", -1}}, {}, {"u"}, {Gate("and", {}, {"w"})}, {}},
       1,
       "S{u=-1 w=1}"},
      {"no outputs: exactly one pass",
       {{{"a", 1}, {"b", -1}}, {}, {}, {Gate("not", {"b"}, {"a"}), Gate("not", {"a"}, {"b"})}, {}},
       1,
       "S{a=1 b=0}"},
  };
  for (Case& c : cases) {
    EXPECT_EQ(EvaluateNetwork(c.tables), c.passes) << c.name;
    // Only the signal part is compared, as Describe goes on with the names and gates.
    EXPECT_EQ(Describe(c.tables).substr(0, std::string(c.after).size()), c.after) << c.name;
  }
}

}  // namespace
}  // namespace gatesim
