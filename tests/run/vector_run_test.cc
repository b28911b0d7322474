/*
 * Checks the exact output text of a vector run, first in memory through RunVectorText and then
 * from files through RunVectors. The tests load tables from a description, run vectors over them
 * and compare the lines, the vector count or the error. A run can leave its signal values in the
 * tables, so a case that must not see earlier values loads tables of its own. The file tests work
 * in a ScratchDir and also cover line ends, pipes, devices and failures that must leave existing
 * files as they were.
 */
#include "run/vector_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "test_support.h"

namespace gatesim {
namespace {

using testing::kExampleDescription;
using testing::Load;
using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

// Two inputs shown back as outputs: each line shows the vector as read.
constexpr const char* kEcho = "<input id='a'/><input id='b'/><output id='a'/><output id='b'/>";

struct RunCase {
  const char* name;
  const char* description;
  std::string vectors;
  const char* output;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name for a
// parameter, in place of the raw bytes of the struct.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class RunCases : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunCases, TakesCharactersByCount) {
  NetworkTables tables = Load(GetParam().description);
  EXPECT_EQ(RunVectorText(tables, GetParam().vectors), GetParam().output);
}

// A vector takes one character per input; one more character is then skipped as the separator, and
// the run ends when there is none. With two inputs, "0\n11\n" gives 0 and a line feed (0-1), skips
// the first 1, then gives 1 and a line feed (1-1). In "01\n11\n" the last line feed is a
// separator, so a third vector starts at the end of the input with both inputs undefined, shown as
// -1.
const RunCase kRunCases[] = {
    {"FinalLineEndAddsUndefinedVector", kEcho, "01\n11\n", "01\n11\n-1-1\n"},
    {"NoFinalLineEnd", kEcho, "01\n11", "01\n11\n"},
    {"EmptyFile", kEcho, "", "-1-1\n"},
    {"ShortLineShiftsFollowingVectors", kEcho, "0\n11\n", "0-1\n1-1\n"},
    {"LongLineSurplusDiscarded", kEcho, "011\n", "01\n-1-1\n"},
    {"OtherCharactersAreUndefined", kEcho, " 2\nx1\r", "-1-1\n-11\n-1-1\n"},
    {"ExampleWalkThrough", kExampleDescription, "110\n", "0\n0\n"},
    {"ExampleKeepsOutputOfEarlierVector", kExampleDescription, "000\n110\n", "1\n0\n0\n"},
    {"NoOutputsGiveEmptyLines", "<input id='a'/>", "1\n0\n", "\n\n\n"},
    {"NoInputsOneVectorPerCharacter", "<output id='y'/>", "abc", "-1\n-1\n-1\n-1\n"},
    {"RepeatedInputNameLaterCharacterDecides", "<input id='a'/><input id='a'/><output id='a'/>",
     "01\n10", "1\n0\n"},
    {"UndefinedTakesTwoCharactersWithoutSeparator",
     "<input id='a'/><input id='b'/><input id='c'/><output id='a'/><output id='b'/><output "
     "id='c'/>",
     "1x0", "1-10\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RunCases, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunVectors, SecondRunRewritesOutputAndStartsFromLeftValues) {
  ScratchDir dir;
  NetworkTables tables = Load(kExampleDescription);
  WriteFile(dir.File("in1"), "000");
  // Empty input still makes one vector, with all inputs undefined. It changes nothing in Y, so the
  // 1 left by "000" shows again, and the file holds one line because the second run replaces the
  // first run's output.
  WriteFile(dir.File("in2"), "");
  ASSERT_FALSE(RunVectors(tables, dir.File("in1"), dir.File("out")).error);
  EXPECT_EQ(ReadFile(dir.File("out")), "1\n");
  ASSERT_FALSE(RunVectors(tables, dir.File("in2"), dir.File("out")).error);
  EXPECT_EQ(ReadFile(dir.File("out")), "1\n") << "Y keeps the value of the first run";
}

// A caller that will not read the tables again gets the same lines, and
// the tables as loaded: the compiled engine skips writing its values back.
TEST(RunVectors, TablesNotReadAfterAreLeftAsLoaded) {
  ScratchDir dir;
  std::string vectors;
  // Vector 299 is "110" and the undefined vector after the final line end keeps its 0, so Y must
  // end as 0 in the tables that are written back.
  for (int v = 0; v < 300; ++v) vectors += (v % 3 ? "110\n" : "000\n");
  WriteFile(dir.File("in"), vectors);
  NetworkTables kept = Load(kExampleDescription);
  NetworkTables skipped = Load(kExampleDescription);
  ASSERT_FALSE(RunVectors(kept, dir.File("in"), dir.File("kept")).error);
  RunOptions options;
  options.tables_read_after = false;
  ASSERT_FALSE(RunVectors(skipped, dir.File("in"), dir.File("skipped"), options).error);
  EXPECT_EQ(ReadFile(dir.File("skipped")), ReadFile(dir.File("kept")));
  EXPECT_EQ(kept.Signals.at("Y"), 0);
  EXPECT_EQ(skipped.Signals, Load(kExampleDescription).Signals);
}

TEST(RunVectors, CrLfReadsAsOneLineFeedAndEchoMatchesFile) {
  ScratchDir dir;
  NetworkTables tables = Load(kEcho);
  // The last line keeps its lone carriage return: the third vector reads 1 and the carriage return
  // (1-1), the 0 is skipped as separator, and the fourth reads the line feed and the end of the
  // file (-1-1).
  WriteFile(dir.File("in"), "01\r\n10\r\n1\r0\n");
  std::FILE* echo = std::tmpfile();
  RunOptions options;
  options.echo = echo;
  RunResult result = RunVectors(tables, dir.File("in"), dir.File("out"), options);
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.counts.vectors, 4u);
  EXPECT_EQ(ReadFile(dir.File("out")), "01\n10\n1-1\n-1-1\n");
  std::rewind(echo);
  char echoed[64] = {};
  EXPECT_EQ(std::string(echoed, std::fread(echoed, 1, sizeof echoed, echo)),
            ReadFile(dir.File("out")));
  std::fclose(echo);
}

TEST(RunVectors, CrLfSplitAcrossReadsStaysOneLineFeed) {
  // Without inputs every character is a vector. The file is read 64 KiB at a
  // time; put the carriage return last in the first read and a lone one last
  // in the file.
  ScratchDir dir;
  NetworkTables tables = Load("<output id='y'/>");
  // 65535 characters and the carriage return fill the first 65536 bytes, so its line feed comes
  // with the next read. The pair counts as one character; with the x and the last carriage return
  // that makes 65535 + 3, and the end of the file adds one vector.
  WriteFile(dir.File("in"), std::string(65535, 'x') + "\r\nx\r");
  RunResult result = RunVectors(tables, dir.File("in"), dir.File("out"));
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.counts.vectors, 65535u + 3u + 1u);
  // The literal path reads through TextInput's own 64 KiB buffer.
  RunOptions literal;
  literal.engine = Engine::kLiteral;
  result = RunVectors(tables, dir.File("in"), dir.File("out"), literal);
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.counts.vectors, 65535u + 3u + 1u);
}

TEST(RunVectors, UnreadableInputLeavesOutputUntouched) {
  ScratchDir dir;
  // Known content shows whether the output was truncated before the input proved unreadable. A
  // folder matters as a case of its own because on Linux it can be opened for reading and fails at
  // the first read.
  WriteFile(dir.File("out"), "keep me\n");
  struct {
    std::string input;
    std::string output;
    const char* message_end;
  } cases[] = {
      {dir.File("missing"), dir.File("out"), "missing: No such file or directory"},
      {dir.path(), dir.File("out"), ": Is a directory"},
      {dir.File("missing"), dir.File("never-created"), "missing: No such file or directory"},
  };
  for (const auto& c : cases) {
    NetworkTables tables = Load(kEcho);
    RunResult result = RunVectors(tables, c.input, c.output);
    ASSERT_TRUE(result.error) << c.input;
    EXPECT_TRUE(result.error->Message().ends_with(c.message_end)) << result.error->Message();
    EXPECT_EQ(result.error->path, c.input);
  }
  EXPECT_EQ(ReadFile(dir.File("out")), "keep me\n");
  EXPECT_FALSE(testing::FileExists(dir.File("never-created")));
}

TEST(RunVectors, FifoAndDevNullReadLikeFiles) {
  ScratchDir dir;
  struct {
    const char* name;
    const char* fifo_bytes;  // nullptr: read /dev/null
    const char* output;
  } cases[] = {
      {"fifo whose writer closes", "01\n10\n", "01\n10\n-1-1\n"},
      {"fifo closed without a byte", "", "-1-1\n"},
      {"/dev/null: one vector, every input undefined", nullptr, "-1-1\n"},
  };
  for (const auto& c : cases) {
    NetworkTables tables = Load(kEcho);
    std::string input = c.fifo_bytes ? dir.File(c.name) : "/dev/null";
    // Declared inside the loop so that a writer lives for exactly one case; /dev/null needs none.
    std::optional<testing::FifoWriter> writer;
    if (c.fifo_bytes) writer.emplace(input, c.fifo_bytes);
    RunResult result = RunVectors(tables, input, dir.File("out"));
    // The streamed message is evaluated only when the expectation fails, so the empty error of a
    // good run is not dereferenced.
    EXPECT_FALSE(result.error) << c.name << ": " << result.error->Message();
    EXPECT_EQ(ReadFile(dir.File("out")), c.output) << c.name;
  }
}

TEST(RunVectors, OutputThatCannotBeWrittenIsAnError) {
  ScratchDir dir;
  WriteFile(dir.File("in"), "01\n");
  struct {
    std::string output;
    const char* reason;
  } cases[] = {
      {dir.path(), "Is a directory"},
      {dir.File("no/such/folder"), "No such file or directory"},
      {"/dev/full", "No space left on device"},
      {dir.File("in"), "Is also the input file; left as it was"},
      {dir.File("link"), "Is also the input file; left as it was"},
  };
  // The relative target is resolved from the link's own folder, so the link names the input under
  // another path. Comparing path strings would not notice that they are one file.
  std::filesystem::create_symlink("in", dir.File("link"));
  for (const auto& c : cases) {
    NetworkTables tables = Load(kEcho);
    RunResult result = RunVectors(tables, dir.File("in"), c.output);
    ASSERT_TRUE(result.error) << c.output;
    EXPECT_EQ(result.error->Message(), c.output + ": " + c.reason);
  }
  // Opening the output for writing before the comparison would have emptied the input.
  EXPECT_EQ(ReadFile(dir.File("in")), "01\n");
}

}  // namespace
}  // namespace gatesim
