// The compiled engine against the literal evaluation on seeded random
// networks and vector files: identical output bytes, identical pass and gate
// evaluation counts, and identical tables after every run. GATESIM_DIFFERENTIAL_CASES sets the
// number of cases (a longer run: 200000, say) and GATESIM_DIFFERENTIAL_SEED the first seed. Under
// the sanitizers, where the literal evaluation's map look-ups cost tens of times more, the default
// is smaller.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/parallel_evaluator.h"
#include "engine/random_networks.h"
#include "network/description_reader.h"
#include "run/vector_run.h"
#include "test_support.h"

namespace gatesim {
namespace {

using testing::Describe;
using testing::EnvironmentNumber;
using testing::Generator;

#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t kDefaultCases = 300;
#else
constexpr std::uint64_t kDefaultCases = 3000;
#endif

std::string Everything(const NetworkTables& tables) {
  NetworkTables work_gate;
  if (!tables.WorkGate.empty()) work_gate.GateList.push_back(tables.WorkGate);
  return Describe(tables) + " W" + Describe(work_gate);
}

void ExpectSameCounts(const RunCounts& compiled, const RunCounts& literal) {
  EXPECT_EQ(compiled.vectors, literal.vectors);
  EXPECT_EQ(compiled.passes, literal.passes);
  EXPECT_EQ(compiled.gate_evaluations, literal.gate_evaluations);
}

TEST(Differential, CompiledEngineMatchesLiteralEvaluation) {
  const std::uint64_t cases = EnvironmentNumber("GATESIM_DIFFERENTIAL_CASES", kDefaultCases);
  const std::uint64_t first_seed = EnvironmentNumber("GATESIM_DIFFERENTIAL_SEED", 1);
  RunOptions literal;
  literal.engine = Engine::kLiteral;
  RunCounts all;
  for (std::uint64_t seed = first_seed; seed < first_seed + cases; ++seed) {
    Generator generate(seed);
    NetworkTables compiled_tables;
    NetworkTables literal_tables;
    std::string history;
    const int steps = 1 + generate.Below(4);
    for (int step = 0; step < steps; ++step) {
      if (step == 0 || generate.Chance(30)) {
        std::string description = generate.Description();
        LoadDescriptionText(compiled_tables, description);
        LoadDescriptionText(literal_tables, description);
        history += "load:\n" + description;
      }
      if (generate.Chance(40)) {
        Generator disturb(seed * 7919 + step);
        disturb.Disturb(compiled_tables);
        Generator same(seed * 7919 + step);
        same.Disturb(literal_tables);
        history += "disturbed: " + Describe(literal_tables) + "\n";
      }
      std::string vectors = generate.Vectors(literal_tables.InputNames.size());
      history += "run:\n" + vectors + "\n";
      RunCounts literal_counts, compiled_counts;
      std::string expected = RunVectorText(literal_tables, vectors, literal, &literal_counts);
      // Blocks as wide as the engine chooses, or at most 4, 2 or 1 words.
      RunOptions compiled;
      compiled.block_words = std::array<std::size_t, 4>{0, 4, 2, 1}[seed % 4];
      std::string actual = RunVectorText(compiled_tables, vectors, compiled, &compiled_counts);
      ASSERT_EQ(actual, expected) << "seed " << seed << "\n" << history;
      ASSERT_EQ(Everything(compiled_tables), Everything(literal_tables)) << "seed " << seed << "\n"
                                                                         << history;
      ExpectSameCounts(compiled_counts, literal_counts);
      ASSERT_FALSE(HasFailure()) << "seed " << seed << "\n" << history;
      all.vectors += compiled_counts.vectors;
      all.full_blocks += compiled_counts.full_blocks;
      all.full_three_valued_blocks += compiled_counts.full_three_valued_blocks;
    }
  }
  // The cases must reach whole blocks of 64, two- and three-valued, not only
  // the sequential engine and the short blocks at the ends of files.
  // (Of 3000 cases' 432,027 vectors, 201,728 ran in full blocks, 141,504
  // of them three-valued.)
  EXPECT_GT(all.full_blocks * kBlockVectors * 4, all.vectors);
  EXPECT_GT(all.full_three_valued_blocks * kBlockVectors * 5, all.vectors);
  EXPECT_GT((all.full_blocks - all.full_three_valued_blocks) * kBlockVectors * 15, all.vectors);
}

// The situations the blocks of 64 must hand to the sequential engine, or
// handle exactly, each in a file of 700 vectors (blocks of 512, 128 and 60
// vectors start at vectors 0, 512 and 640 while no vector runs alone; a word
// holds 64 of them).
struct BlockCase {
  const char* name;
  const char* description;
  // One vector: "#" stands for a random "0" or "1", "?" for a random "0",
  // "1" or "x".
  const char* line;
  // A different vector for vectors [other_from, other_to), or nullptr.
  const char* other = nullptr;
  int other_from = 100, other_to = 101;
  bool final_line_end = false;
  bool blocks_expected = false;         // more than half the vectors
  bool three_valued_expected = false;   // some block takes the three-valued program
  bool second_passes_expected = false;  // some vectors take two passes
  // Names taken out of InputNames after loading, as a compact description
  // leaves them: gate inputs that no vector sets.
  std::vector<std::string> unset = {};
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class BlockCases : public ::testing::TestWithParam<BlockCase> {};

constexpr int kBlockCaseVectors = 700;

std::string BlockCaseVectors(const BlockCase& c) {
  Generator generate(7);
  std::string vectors;
  for (int v = 0; v < kBlockCaseVectors; ++v) {
    std::string line = c.other && v >= c.other_from && v < c.other_to ? c.other : c.line;
    for (char& ch : line) {
      if (ch == '#') ch = static_cast<char>('0' + generate.Below(2));
      if (ch == '?') ch = "01x"[generate.Below(3)];
    }
    vectors += line;
    if (v + 1 < kBlockCaseVectors || c.final_line_end) vectors += '\n';
  }
  return vectors;
}

void CheckBlockCase(const BlockCase& c, const std::string& vectors, std::size_t block_words);

TEST_P(BlockCases, GiveLiteralBytesCountsAndTables) {
  const BlockCase& c = GetParam();
  const std::string vectors = BlockCaseVectors(c);
  // Blocks as wide as the engine chooses, and at most 4 words (256 vectors)
  // as it takes them for a large network.
  for (std::size_t block_words : {0, 4}) {
    SCOPED_TRACE("at most " + std::to_string(block_words) + " words");
    CheckBlockCase(c, vectors, block_words);
  }
}

void CheckBlockCase(const BlockCase& c, const std::string& vectors, std::size_t block_words) {
  NetworkTables compiled = testing::Load(c.description);
  for (const std::string& name : c.unset) {
    compiled.InputNames.EraseIf([&](std::string_view input) { return input == name; });
  }
  NetworkTables literal = compiled;
  RunOptions literal_options, compiled_options;
  literal_options.engine = Engine::kLiteral;
  compiled_options.block_words = block_words;
  RunCounts counts;
  for (int run = 0; run < 2; ++run) {
    RunCounts compiled_counts, literal_counts;
    EXPECT_EQ(RunVectorText(compiled, vectors, compiled_options, &compiled_counts),
              RunVectorText(literal, vectors, literal_options, &literal_counts));
    EXPECT_EQ(Everything(compiled), Everything(literal));
    ExpectSameCounts(compiled_counts, literal_counts);
    counts.vectors += compiled_counts.vectors;
    counts.block_vectors += compiled_counts.block_vectors;
    counts.three_valued_block_vectors += compiled_counts.three_valued_block_vectors;
    counts.passes += compiled_counts.passes;
  }
  if (c.blocks_expected) {
    EXPECT_GT(counts.block_vectors, counts.vectors / 2);
  }
  if (c.three_valued_expected) {
    EXPECT_GT(counts.three_valued_block_vectors, 0u);
  }
  if (c.second_passes_expected) {
    EXPECT_GT(counts.passes, counts.vectors);
  }
}

// y = a and b, z = not y, in driving order.
constexpr const char* kInOrder =
    "<output id='y'/><output id='z'/>"
    "<gate type='and'><input id='a'/><input id='b'/><output id='y'/></gate>"
    "<gate type='not'><input id='y'/><output id='z'/></gate>";
// The same gates listed the other way round: z reads the y of the last vector.
constexpr const char* kStaleRead =
    "<output id='y'/><output id='z'/>"
    "<gate type='not'><input id='y'/><output id='z'/></gate>"
    "<gate type='and'><input id='a'/><input id='b'/><output id='y'/></gate>";
// kInOrder with an output that nothing drives and one that echoes input a.
constexpr const char* kUndefinedOutputs =
    "<output id='u'/><output id='a'/><output id='z'/>"
    "<gate type='and'><input id='a'/><input id='b'/><output id='y'/></gate>"
    "<gate type='not'><input id='y'/><output id='z'/></gate>";
// w is an output of the gate that the first pass does not declare: it is
// entered into Signals only when the gate first runs.
constexpr const char* kEnteredByGate =
    "<output id='y'/>"
    "<gate type='xor'><input id='a'/><output id='y'/><wire   id='w'/></gate>";

// 130 outputs over 70 inputs, each a different function of two of them:
// lines are formed 64 outputs at a time, and an output taken from another
// tile's column shows.
const char* WideOutputs() {
  static const std::string description = [] {
    constexpr int kInputs = 70;
    std::string text;
    for (int k = 0; k < 130; ++k) text += "<output id='o" + std::to_string(k) + "'/>";
    for (int k = 0; k < 130; ++k) {
      const int a = k % kInputs;
      const int b = (a + (k < kInputs ? 1 : 3)) % kInputs;
      text += std::string("<gate type='") + (k < kInputs ? "xor" : "and") + "'><input id='i" +
              std::to_string(a) + "'/><input id='i" + std::to_string(b) + "'/><output id='o" +
              std::to_string(k) + "'/></gate>";
    }
    return text;
  }();
  return description.c_str();
}

const std::string kWideLine(70, '#');
const std::string kWideUndefinedLine(70, '?');

const BlockCase kBlockCases[] = {
    // InputNames: a b (from the and gate) y (from the not gate).
    {.name = "InDrivingOrder", .description = kInOrder, .line = "###", .blocks_expected = true},
    {.name = "FinalLineEndVector",
     .description = kInOrder,
     .line = "###",
     .final_line_end = true,
     .blocks_expected = true},
    {.name = "SingleXInABlock",
     .description = kInOrder,
     .line = "###",
     .other = "x##",
     .blocks_expected = true,
     .three_valued_expected = true},
    {.name = "XInFirstLane",
     .description = kInOrder,
     .line = "###",
     .other = "#x#",
     .other_from = 0,
     .other_to = 1,
     .blocks_expected = true,
     .three_valued_expected = true},
    {.name = "XInLastLaneOfAWord",
     .description = kInOrder,
     .line = "###",
     .other = "x##",
     .other_from = 63,
     .other_to = 64,
     .blocks_expected = true,
     .three_valued_expected = true},
    {.name = "XInFirstLaneOfAWord",
     .description = kInOrder,
     .line = "###",
     .other = "#x#",
     .other_from = 128,
     .other_to = 129,
     .blocks_expected = true,
     .three_valued_expected = true},
    {.name = "XInLastLaneOfABlock",
     .description = kInOrder,
     .line = "###",
     .other = "x##",
     .other_from = 511,
     .other_to = 512,
     .blocks_expected = true,
     .three_valued_expected = true},
    {.name = "XInFirstLaneOfTheNextBlock",
     .description = kInOrder,
     .line = "###",
     .other = "#x#",
     .other_from = 512,
     .other_to = 513,
     .blocks_expected = true,
     .three_valued_expected = true},
    {.name = "XInEveryLane",
     .description = kInOrder,
     .line = "#x#",
     .blocks_expected = true,
     .three_valued_expected = true},
    {.name = "XWhereAGateDrivesTheName",
     .description = kInOrder,
     .line = "##x",
     .blocks_expected = true},
    // The and gate's result (a, as b is 1) is held through the lanes where a
    // is x, and z reads the held value: filled forward from the lane before, across
    // the blocks' borders too.
    {.name = "HeldValueFilledAcrossLanes",
     .description = kInOrder,
     .line = "?1",
     .blocks_expected = true,
     .three_valued_expected = true,
     .unset = {"y"}},
    {.name = "UndefinedUntilAGateFirstRuns",
     .description = kInOrder,
     .line = "#x",
     .other = "##",
     .other_from = 90,
     .other_to = 91,
     .blocks_expected = true,
     .three_valued_expected = true,
     .unset = {"y"}},
    // u stays -1: a vector whose x in y is overwritten by the and gate
    // defined something and takes a second pass; a is -1 in some lanes.
    {.name = "OutputsUndefinedInSomeLanes",
     .description = kUndefinedOutputs,
     .line = "?#?",
     .blocks_expected = true,
     .three_valued_expected = true,
     .second_passes_expected = true},
    {.name = "InputNameAGateDrivesIsX",
     .description = kUndefinedOutputs,
     .line = "##x",
     .other = "###",
     .other_from = 0,
     .other_to = 150,
     .blocks_expected = true,
     .three_valued_expected = true,
     .second_passes_expected = true},
    {.name = "NameEnteredOnlyWhenTheGateRuns",
     .description = kEnteredByGate,
     .line = "?",
     .other = "x",
     .other_from = 0,
     .other_to = 70,
     .blocks_expected = true,
     .three_valued_expected = true},
    {.name = "ShortLineShiftsTheRest", .description = kInOrder, .line = "###", .other = "#"},
    {.name = "StaleRead", .description = kStaleRead, .line = "##", .unset = {"y"}},
    {.name = "StaleReadOfAnInputName",
     .description = kStaleRead,
     .line = "###",
     .blocks_expected = true},
    // With an x the second pass would read the and gate's y: one at a time.
    {.name = "StaleReadOfAnInputNameWithX", .description = kStaleRead, .line = "#?#"},
    {.name = "Loop",
     .description = "<output id='q'/>"
                    "<gate type='not'><input id='r'/><input id='s'/><output id='q'/></gate>"
                    "<gate type='not'><input id='q'/><input id='t'/><output id='r'/></gate>",
     .line = "?#",
     .unset = {"q", "r"}},
    {.name = "MoreThan64Outputs",
     .description = WideOutputs(),
     .line = kWideLine.c_str(),
     .blocks_expected = true},
    {.name = "MoreThan64OutputsSomeUndefined",
     .description = WideOutputs(),
     .line = kWideUndefinedLine.c_str(),
     .blocks_expected = true,
     .three_valued_expected = true},
    // y is first defined at vector 480, in the last word of a block (of 512
    // vectors, or of 256 from vector 256): the next block must know that y
    // was defined before its first lane, or that vector takes a second pass
    // for nothing (u stays undefined).
    {.name = "DefinedFirstInTheLastWordOfABlock",
     .description = "<output id='y'/><output id='u'/>"
                    "<gate type='or'><input id='a'/><output id='y'/></gate>",
     .line = "1",
     .other = "x",
     .other_from = 0,
     .other_to = 480,
     .blocks_expected = true,
     .three_valued_expected = true,
     .second_passes_expected = true},
    {.name = "OutputNeverDefined",
     .description = "<output id='y'/><output id='u'/>"
                    "<gate type='or'><input id='a'/><output id='y'/></gate>",
     .line = "?",
     .blocks_expected = true,
     .three_valued_expected = true,
     .second_passes_expected = true},
    {.name = "UnknownTypeAndTypSignal",
     .description = "<output id='y'/><output id='w'/>"
                    "<gate type='nand'><input id='a'/><output id='w'/></gate>"
                    "<gate type='xor'><input id='a'/><input id='typ'/><output id='y'/></gate>",
     .line = "###"},
    {.name = "TwoDriversLaterWins",
     .description = "<output id='y'/>"
                    "<gate type='and'><input id='a'/><input id='b'/><output id='y'/></gate>"
                    "<gate type='or'><input id='a'/><input id='b'/><output id='y'/></gate>",
     .line = "####",
     .final_line_end = true,
     .blocks_expected = true},
    // y, not an input name, has three drivers that each run only where
    // their input is defined; z reads whichever ran last, or the value
    // after an earlier vector.
    {.name = "SeveralDriversHeldAcrossLanes",
     .description = "<output id='y'/><output id='z'/>"
                    "<gate type='and'><input id='a'/><output id='y'/></gate>"
                    "<gate type='or'><input id='b'/><output id='y'/></gate>"
                    "<gate type='xor'><input id='c'/><output id='y'/><output id='v'/></gate>"
                    "<gate type='not'><input id='y'/><output id='z'/></gate>",
     .line = "????",
     .blocks_expected = true,
     .three_valued_expected = true,
     .unset = {"y"}},
    // A "not" of a value an earlier gate computed is stored by that gate's
    // step in blocks, where nothing can tell: not when its output is an
    // input name that a gate in between reads; from the last of two drivers
    // of its input; only once for two "not"s of one value.
    {.name = "NotOfAnEarlierGatesValue",
     .description = "<output id='z'/><output id='u'/>"
                    "<gate type='and'><input id='a'/><input id='b'/><output id='t'/></gate>"
                    "<gate type='or'><input id='a'/><input id='t'/><output id='u'/></gate>"
                    "<gate type='not'><input id='t'/><output id='z'/></gate>",
     .line = "###",
     .blocks_expected = true,
     .unset = {"t"}},
    {.name = "NotIntoAnInputNameReadBefore",
     .description = "<output id='w'/><output id='z'/>"
                    "<gate type='and'><input id='a'/><input id='b'/><output id='t'/></gate>"
                    "<gate type='xor'><input id='z'/><input id='a'/><output id='w'/></gate>"
                    "<gate type='not'><input id='t'/><output id='z'/></gate>",
     .line = "####",
     .blocks_expected = true,
     .unset = {"t"}},
    {.name = "NotOfATwoDriverValue",
     .description = "<output id='z'/>"
                    "<gate type='and'><input id='a'/><input id='b'/><output id='t'/></gate>"
                    "<gate type='or'><input id='a'/><input id='b'/><output id='t'/></gate>"
                    "<gate type='not'><input id='t'/><output id='z'/></gate>",
     .line = "####",
     .blocks_expected = true,
     .unset = {"t"}},
    // The later driver stores t as its second output, by a copy.
    {.name = "NotOfAValueLastStoredByACopy",
     .description = "<output id='z'/>"
                    "<gate type='and'><input id='a'/><input id='b'/><output id='t'/></gate>"
                    "<gate type='xor'><input id='a'/><input id='b'/><output id='s'/>"
                    "<output id='t'/></gate>"
                    "<gate type='not'><input id='t'/><output id='z'/></gate>",
     .line = "####",
     .blocks_expected = true,
     .unset = {"t"}},
    {.name = "TwoNotsOfOneValue",
     .description = "<output id='y'/><output id='z'/>"
                    "<gate type='xor'><input id='a'/><input id='b'/><output id='t'/></gate>"
                    "<gate type='not'><input id='t'/><output id='y'/></gate>"
                    "<gate type='not'><input id='t'/><output id='z'/></gate>",
     .line = "##",
     .blocks_expected = true,
     .unset = {"t"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, BlockCases, ::testing::ValuesIn(kBlockCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A run stopped by a failed write (a full disk) stops at the same vector
// with both engines, in the middle of a block of 64 too, and leaves the
// same tables.
TEST(Differential, RunStoppedByFailedWriteLeavesSameTables) {
  testing::ScratchDir dir;
  // The outputs echo the inputs, so the state shows which vector ran last.
  const char* description =
      "<input id='a'/><input id='b'/><output id='y'/><output id='z'/>"
      "<gate type='and'><input id='a'/><output id='y'/></gate>"
      "<gate type='xor'><input id='b'/><output id='z'/></gate>";
  NetworkTables compiled = testing::Load(description);
  NetworkTables literal = testing::Load(description);
  // Vector v sets a and b to its two lowest bits: neighbours differ.
  std::string vectors;
  for (int v = 0; v < 40000; ++v) {
    std::string ab = {static_cast<char>('0' + (v & 1)), static_cast<char>('0' + ((v >> 1) & 1))};
    vectors += ab + ab + "\n";
  }
  testing::WriteFile(dir.File("in"), vectors);
  RunOptions literal_options;
  literal_options.engine = Engine::kLiteral;
  RunResult from_literal = RunVectors(literal, dir.File("in"), "/dev/full", literal_options);
  RunResult from_compiled = RunVectors(compiled, dir.File("in"), "/dev/full");
  ASSERT_TRUE(from_literal.error.has_value());
  ASSERT_TRUE(from_compiled.error.has_value());
  EXPECT_EQ(from_compiled.counts.vectors, from_literal.counts.vectors);
  EXPECT_GT(from_compiled.counts.block_vectors, 0u);
  EXPECT_EQ(Everything(compiled), Everything(literal));
}

}  // namespace
}  // namespace gatesim
