// Proofs in process: the verdict of every proof against an exhaustive run
// of both networks (random networks with initial values, undefined
// outputs and out-of-scope structure), counterexamples that the engine
// fails on every row, the changed gate first among the suspects, an
// undecided proof under a tiny limit.
#include "prove/proof.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/random_networks.h"
#include "prove/counterexample_table.h"
#include "tables/generated_tables.h"
#include "tables/network_ports.h"
#include "tables/table_test.h"
#include "test_support.h"

namespace gatesim {
namespace {

using testing::Load;

// Both networks run on the rows of `table`, compared by output name.
TableTestResult RunBoth(NetworkTables& network, NetworkTables& reference, const TestTable& table) {
  // The callbacks accept every line and ignore the verdicts, since the callers need only the row
  // counts in the result. The run works on the tables it is given, so a caller who needs them
  // unchanged has to pass copies.
  TableTest test;
  test.network = &network;
  test.reference = &reference;
  test.table = &table;
  test.lines = [](std::string_view) { return true; };
  test.verdict = [](const RowVerdict&) {};
  return RunTableTest(test);
}

// Rows of an exhaustive comparison that differ, the tables left as they were.
std::uint64_t ExhaustiveMismatches(NetworkTables network, NetworkTables reference,
                                   const std::vector<std::string>& inputs) {
  return RunBoth(network, reference, *ExhaustiveTable(inputs)).mismatched;
}

// One gate's type changed in the text of a description, or nothing.
std::string ChangeOneType(const std::string& text, testing::Generator& random) {
  // The opening quote is part of each pattern, so the search for 'or' does not match inside 'xor'.
  static const std::map<std::string, std::string> kOther = {{"type='and'", "type='or'"},
                                                            {"type='or'", "type='and'"},
                                                            {"type='xor'", "type='not'"},
                                                            {"type='not'", "type='xor'"}};
  std::vector<std::pair<std::size_t, std::string>> places;
  for (const auto& [from, to] : kOther) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) {
      places.emplace_back(at, from);
    }
  }
  if (places.empty()) return text;
  // All places are collected before one is picked, so each gate of a known type is a candidate,
  // not just the first of its type.
  const auto& [at, from] = places[random.Below(static_cast<int>(places.size()))];
  return text.substr(0, at) + kOther.at(from) + text.substr(at + from.size());
}

// The setup holds pointers to both networks, which therefore have to outlive the proof; the inputs
// are moved into it.
prove::ProofSetup MakeSetup(NetworkTables& network, NetworkTables& reference,
                            std::vector<std::string> inputs,
                            std::int64_t limit = prove::kDefaultConflictLimit) {
  prove::ProofSetup setup;
  setup.network = &network;
  setup.reference = &reference;
  setup.inputs = std::move(inputs);
  setup.conflict_limit = limit;
  return setup;
}

// The order of the inputs does not matter, but a repeated name does, as the sorted lists are
// compared whole.
bool SameInputs(const NetworkTables& a, const NetworkTables& b) {
  std::vector<std::string> x = PrimaryInputs(a), y = PrimaryInputs(b);
  std::sort(x.begin(), x.end());
  std::sort(y.begin(), y.end());
  return x == y;
}

// Each round loads a reference and a network that may differ from it in one gate type, counts the
// differing rows by trying all inputs, and expects the proof to say the same. A changed type need
// not change the outputs, so the row count decides what is right, not whether the text was
// changed.
TEST(Proof, AgreesWithExhaustiveComparisonOnRandomNetworks) {
  testing::Generator random(27);
  int decided = 0, differing = 0;
  for (int c = 0; c < 3000; ++c) {
    const std::string description = random.Description();
    NetworkTables reference = Load(description);
    NetworkTables network =
        Load(random.Chance(70) ? ChangeOneType(description, random) : description);
    if (random.Chance(20)) random.Disturb(network);
    const std::vector<std::string> inputs = PrimaryInputs(network);
    const std::vector<std::string> outputs = DistinctNames(reference.OutputNames);
    const std::vector<std::string> ours = DistinctNames(network.OutputNames);
    // Leaves out pairs that cannot be compared row by row: no outputs, different inputs, or a
    // reference output that the network lacks.
    if (outputs.empty() || !SameInputs(network, reference) ||
        !std::all_of(outputs.begin(), outputs.end(), [&](const std::string& name) {
          return std::find(ours.begin(), ours.end(), name) != ours.end();
        })) {
      continue;
    }
    // Goes by copies, so the proof below still gets the tables as they were loaded, with any
    // disturbed values.
    const std::uint64_t mismatches = ExhaustiveMismatches(network, reference, inputs);
    prove::ProofSetup setup = MakeSetup(network, reference, inputs);
    prove::ProofResult result;
    std::optional<prove::ProofError> error = prove::Prove(setup, result);
    // A refusal is a permitted answer and is not counted. Any other error fails the test, as does
    // an undecided proof under the default limit.
    if (error && error->refused) continue;
    ASSERT_FALSE(error) << error->message << "\n" << description;
    ASSERT_NE(result.verdict, prove::Verdict::kUndecided) << description;
    EXPECT_EQ(result.verdict == prove::Verdict::kEquivalent, mismatches == 0) << description;
    ++decided;
    differing += result.verdict == prove::Verdict::kDiffers ? 1 : 0;
  }
  // Guards against a test that passes because nearly all rounds were skipped or because hardly any
  // networks differed.
  EXPECT_GT(decided, 300);
  EXPECT_GT(differing, 100);
}

// A 4-bit adder whose gate `g1` is OR where the reference has AND.
std::string Adder(const char* first_carry_type) {
  // Adds the two-bit numbers a1 a0 and b1 b0 into s0, s1 and c2. The argument sets the type of the
  // second gate, which drives the carry c1.
  std::string text = "<input id='a0'/><input id='b0'/><input id='a1'/><input id='b1'/>\n";
  text += "<output id='s0'/><output id='s1'/><output id='c2'/>\n";
  text += "<gate type='xor'><input id='a0'/><input id='b0'/><output id='s0'/></gate>\n";
  text += std::string("<gate type='") + first_carry_type +
          "'><input id='a0'/><input id='b0'/><output id='c1'/></gate>\n";
  text += "<gate type='xor'><input id='a1'/><input id='b1'/><output id='p1'/></gate>\n";
  text += "<gate type='xor'><input id='p1'/><input id='c1'/><output id='s1'/></gate>\n";
  text += "<gate type='and'><input id='a1'/><input id='b1'/><output id='g1'/></gate>\n";
  text += "<gate type='and'><input id='p1'/><input id='c1'/><output id='t1'/></gate>\n";
  text += "<gate type='or'><input id='g1'/><input id='t1'/><output id='c2'/></gate>\n";
  return text;
}

// With a0 = 1 and b0 = 0 the OR gives c1 = 1 where the AND gives 0, which flips s1 = p1 xor c1
// whatever a1 and b1 are. With a0 equal to b0 both types give the same carry. So the expected
// values accept either way round for a0 and b0, and -1 marks the two inputs that do not matter.
TEST(Proof, CounterexampleFailsEveryRowAndTheChangedGateLeads) {
  NetworkTables network = Load(Adder("or"));
  NetworkTables reference = Load(Adder("and"));
  const std::vector<std::string> inputs = PrimaryInputs(network);
  prove::ProofSetup setup = MakeSetup(network, reference, inputs);
  prove::ProofResult result;
  ASSERT_FALSE(prove::Prove(setup, result));
  ASSERT_EQ(result.verdict, prove::Verdict::kDiffers);
  ASSERT_FALSE(result.counterexamples.empty());
  // a0 != b0 is the whole difference: a1 and b1 do not matter.
  EXPECT_EQ(result.counterexamples[0].values,
            (std::vector<std::int8_t>{
                result.counterexamples[0].values[0],
                static_cast<std::int8_t>(1 - result.counterexamples[0].values[0]), -1, -1}));
  const TestTable table = prove::EngineTable(inputs, result.counterexamples, 64, 1);
  const TableTestResult ran = RunBoth(network, reference, table);
  // Every row has to fail, whatever the table holds for the inputs marked -1.
  EXPECT_EQ(ran.mismatched, ran.rows);
  ASSERT_FALSE(result.suspects.empty());
  // Gates are counted from 1 in the order of the text: the first drives s0, the second c1.
  EXPECT_EQ(result.suspects[0].gate, 2U);
  EXPECT_EQ(result.suspects[0].output, "c1");
}

// Parity of twelve inputs as a chain and as a tree: equal, but not by
// structure, so the solver has to work.
std::string Parity(bool tree) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += "<input id='i" + std::to_string(i) + "'/>";
  text += "\n<output id='p'/>\n";
  auto gate = [&](const std::string& a, const std::string& b, const std::string& out) {
    text += "<gate type='xor'><input id='" + a + "'/><input id='" + b + "'/><output id='" + out +
            "'/></gate>\n";
  };
  // Holds the names still to be combined. Each round replaces two of them by one, so twelve inputs
  // take eleven gates, and the last one, made when two names are left, drives p. A gate is written
  // after those that drive its inputs, so no gate reads ahead.
  std::vector<std::string> level;
  for (int i = 0; i < 12; ++i) level.push_back("i" + std::to_string(i));
  for (int n = 0; level.size() > 1; ++n) {
    const std::string out = level.size() == 2 ? "p" : "t" + std::to_string(n);
    if (tree) {
      // Taking from the front and adding at the back pairs up whole levels: t0 to t5 join the
      // inputs, t6 to t8 join those, and p joins t8 and t9.
      gate(level[0], level[1], out);
      level.erase(level.begin(), level.begin() + 2);
      level.push_back(out);
    } else {
      // Working from the back, each gate adds one more input to the running result: t0 is i10 xor
      // i11, t1 is i9 xor t0, and p is i0 xor t9.
      gate(level[level.size() - 2], level.back(), out);
      level.pop_back();
      level.back() = out;
    }
  }
  return text;
}

TEST(Proof, ATinyLimitLeavesItUndecidedTheDefaultProvesIt) {
  // Running out of conflicts is a verdict, not an error, so Prove() has to succeed with both
  // limits.
  for (std::int64_t limit : {std::int64_t{0}, prove::kDefaultConflictLimit}) {
    NetworkTables network = Load(Parity(true));
    NetworkTables reference = Load(Parity(false));
    prove::ProofSetup setup = MakeSetup(network, reference, PrimaryInputs(network), limit);
    prove::ProofResult result;
    ASSERT_FALSE(prove::Prove(setup, result));
    EXPECT_EQ(result.verdict,
              limit == 0 ? prove::Verdict::kUndecided : prove::Verdict::kEquivalent);
  }
}

// The first gate needs q, which the second derives from the first one's n, so neither can be
// worked out before the other.
TEST(Proof, ANetworkWithFeedbackIsRefused) {
  NetworkTables network = Load(
      "<input id='a'/><output id='q'/>\n"
      "<gate type='and'><input id='a'/><input id='q'/><output id='n'/></gate>\n"
      "<gate type='not'><input id='n'/><output id='q'/></gate>\n");
  // The network has gates, so the reference is the adder. Its ports differ from the network's, yet
  // the error expected below is the one about the order of the network's gates.
  NetworkTables reference = Load(network.GateList.empty() ? "" : Adder("and"));
  prove::ProofSetup setup = MakeSetup(network, reference, {"a"});
  prove::ProofResult result;
  std::optional<prove::ProofError> error = prove::Prove(setup, result);
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->refused);
  EXPECT_EQ(error->message, "gate 1 reads 'q', which gate 2 after it drives");
}

}  // namespace
}  // namespace gatesim
