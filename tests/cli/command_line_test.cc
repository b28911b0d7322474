// The command line as a user of GNU tools meets it: its messages, its
// prefixes, settings that apply to nothing, and a help that fits a terminal
// and is not lost silently.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/command_runner.h"
#include "test_support.h"

namespace gatesim {
namespace {

using testing::FileExists;
using testing::Gatesim;
using testing::Outcome;
using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

// The second line of every usage error in the first table. The write errors at the end of the file
// come with status 1 instead of 2 and without it.
constexpr const char* kTry = "Try 'gatesim --help' for more information.\n";

// Each test has a folder of its own, but the cases of one test share it, so what one case writes
// is still there for the next.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_.File("P"), testing::kExampleDescription);
    // One line but two vectors, as the final line end counts as another: 110 gives Y = 0 twice,
    // hence the "0\n0\n" below.
    WriteFile(dir_.File("v.txt"), "110\n");
    WriteFile(dir_.File("c17.bench"), "INPUT(a)\nOUTPUT(y)\ny = NOT(a)\n");
  }
  ScratchDir dir_;
};

TEST_F(CommandLine, UsageErrorsAreWordedAsGetoptWordsThemAndRunNothing) {
  struct {
    // Shell words: the shell takes the quotes off, so 'a b' reaches gatesim as one bare argument
    // and the message has to put quotes back.
    const char* args;
    const char* message;
  } cases[] = {
      {"--lod x.txt", "unrecognized option '--lod'"},
      {"-l P --e x -r v.txt",
       "option '--e' is ambiguous; possibilities: '--expect' '--explain' '--exhaustive-vectors'"},
      {"-l P -r v.txt -y", "invalid option -- 'y'"},
      {"-l P -r", "option requires an argument -- 'r'"},
      {"-l P -r v.txt --vcd w.vcd",
       "--vcd w.vcd stands after the last --run and applies to no run"},
      {"-l P -r v.txt -o 'a b'",
       "--output 'a b' stands after the last --run and applies to no run"},
      {"-l P -r v.txt -e ''", "--expect '' stands after the last --run and applies to no run"},
      {"--import c17.bench --random-vectors r.vec --count 5",
       "--count '5' stands after the last --random-vectors and applies to no vector write"},
      {"--seed 3 --import c17.bench --random-vectors r.vec --seed 4 -r r.vec",
       "--seed '4' stands after the last --random-vectors or --test-random and applies to "
       "nothing"},
      {"--import c17.bench --reference c17.bench --seed 3 --test-all",
       "--seed '3' stands after the last --random-vectors or --test-random and applies to "
       "nothing"},
      {"--import c17.bench --format bench -r v.txt",
       "--format 'bench' stands after the last --import and applies to no import"},
      // A count of 0 is refused, so the range that a bad count is told starts at 1.
      {"--import c17.bench --count -1 --random-vectors r.vec",
       "--count '-1' is not a whole number from 1 to 18446744073709551615"},
      {"--import c17.bench --seed x --random-vectors r.vec",
       "--seed 'x' is not a whole number from 0 to 18446744073709551615"},
      {"-l P stray -r v.txt",
       "extra operand stray (each file takes its option, as -r FILE, or stands after --)"},
      {"-l P 'a\nb'",
       "extra operand $'a\\nb' (each file takes its option, as -r FILE, or stands after --)"},
      {"--format xyz --import c17.bench",
       "invalid argument 'xyz' for '--format' (bench, aiger, blif or auto)"},
      {"--format 'x\ny' --import c17.bench",
       "invalid argument 'x\\ny' for '--format' (bench, aiger, blif or auto)"},
      {"--import \"it's.foo\"",
       "--import 'it'\\''s.foo': the format is not known from the file name; give --format "
       "bench, aiger or blif before it"},
  };
  for (const auto& c : cases) {
    Outcome run = Gatesim(dir_, c.args);
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_EQ(run.err, std::string("gatesim: ") + c.message + "\n" + kTry) << c.args;
    EXPECT_EQ(run.out, "") << c.args;
    // The cases share the folder, so a file left by one would fail the later ones too; the first
    // failure is the one to look at.
    EXPECT_FALSE(FileExists(dir_.File("Vystup.txt"))) << c.args;
    EXPECT_FALSE(FileExists(dir_.File("r.vec"))) << c.args;
  }
}

TEST_F(CommandLine, UniquePrefixesOfLongOptionsAreTheOptions) {
  // --e is ambiguous in the table above, but of its three candidates --exh fits only
  // --exhaustive-vectors. A prefix also takes an attached value, as in --out=o.txt.
  Outcome run = Gatesim(dir_, "--imp c17.bench --exh all.vec --qu --out=o.txt --ru all.vec");
  EXPECT_EQ(run.status, 0) << run.err;
  // all.vec holds both values of a, so NOT(a) gives 1 for 0, then 0 for 1; it must be written
  // before --ru reads it.
  EXPECT_EQ(ReadFile(dir_.File("o.txt")), "1\n0\n");
}

// getopt hands over every character after "=" or after a short option's
// letter: a value may end with "=" or be "=".
TEST_F(CommandLine, AttachedValuesKeepEveryCharacter) {
  struct {
    const char* args;
    // The file that the value must name. In --output== the first = separates and the second is the
    // value; after -o nothing separates, so in -o= the = is the value.
    const char* output;
  } cases[] = {
      {"-q -l P -o o= -r v.txt", "o="},
      {"-q -l P --output=a=b= -r v.txt", "a=b="},
      {"-q -l P --output== -r v.txt", "="},
      {"-q -l P -o= -r v.txt", "="},
  };
  for (const auto& c : cases) {
    // The last two cases both write a file named "="; without this the second could pass on the
    // output of the first.
    std::remove(dir_.File(c.output).c_str());
    Outcome run = Gatesim(dir_, c.args);
    EXPECT_EQ(run.status, 0) << c.args << run.err;
    EXPECT_EQ(ReadFile(dir_.File(c.output)), "0\n0\n") << c.args;
  }
}

// As getopt reads them, the first of the two counts.
TEST_F(CommandLine, TheFirstOfHelpAndVersionIsCarriedOut) {
  EXPECT_TRUE(Gatesim(dir_, "--help --version").out.starts_with("Usage: gatesim"));
  EXPECT_TRUE(Gatesim(dir_, "--version --help").out.starts_with("gatesim "));
  // A stray operand is a usage error in the first table, yet -h after it still wins, so the
  // operand must not be refused before -h is reached.
  EXPECT_TRUE(Gatesim(dir_, "-l P stray -h").out.starts_with("Usage: gatesim"));
}

TEST_F(CommandLine, HelpFitsEightyColumnsAndNamesOneFilePerOption) {
  Outcome run = Gatesim(dir_, "--help");
  EXPECT_EQ(run.status, 0);
  std::istringstream lines(run.out);
  // size() counts bytes, which equal columns only while the help is plain ASCII; a line of exactly
  // 80 passes.
  std::string line;
  while (std::getline(lines, line)) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_NE(run.out.find("  -r, --run FILE "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("FILE ..."), std::string::npos) << run.out;
}

TEST_F(CommandLine, HelpAndVersionThatCannotBeWrittenAreAnError) {
  for (const char* args : {"--help", "--version"}) {
    // Every write to /dev/full fails with ENOSPC. Buffered output may meet that only at the flush,
    // so success cannot be reported before it.
    Outcome run = Gatesim(dir_, args, ">/dev/full");
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_EQ(run.err, "gatesim: write error: No space left on device\n") << args;
  }
}

}  // namespace
}  // namespace gatesim
