// --expect through the command: the same verdict whatever kind of file the
// vectors come from, nothing reopened that cannot be read twice, and an
// expected file that is checked before the run touches anything.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>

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

constexpr const char* kVectors = "000\n010\n100\n110\n";  // and the vector of the final line end

class ExpectedCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_.File("P"), testing::kExampleDescription);
    WriteFile(dir_.File("v.txt"), kVectors);
    WriteFile(dir_.File("good.exp"), "1\n1\n1\n0\n");
  }
  ScratchDir dir_;
};

// gatesim with the vectors coming through a pipe, as `cat v.txt | gatesim
// ...` gives them; `redirect` may hand the pipe on (3<&0 makes /dev/fd/3 a
// pipe, as a process substitution does).
Outcome FromPipe(const ScratchDir& dir, const std::string& args, const std::string& redirect) {
  testing::SystemWithin("cd '" + dir.path() + "' && cat v.txt | { '" GATESIM_BINARY "' " + args +
                        " " + redirect + " 2>.stderr; echo $? >.status; } >.stdout");
  std::string status = ReadFile(dir.File(".status"));
  return {status.empty() ? -1 : std::atoi(status.c_str()), ReadFile(dir.File(".stdout")),
          ReadFile(dir.File(".stderr"))};
}

// The vector at the end of the file is not compared for a stream either,
// and a stream's vectors are given no places.
TEST_F(ExpectedCommand, StreamsKeepTheEndOfFileRuleWithoutPlaces) {
  struct {
    const char* name;
    const char* args;
    const char* redirect;  // with the vectors through a pipe, or "file" or "fifo"
  } cases[] = {
      {"regular file", "-r v.txt", "file"},
      {"FIFO", "-r pipe", "fifo"},
      {"standard input", "-r -", ""},
      {"/dev/stdin", "-r /dev/stdin", ""},
      {"/dev/fd/3, as a process substitution gives it", "-r /dev/fd/3", "3<&0"},
  };
  const std::string summary =
      "gatesim: good.exp: 4 vectors compared, 0 mismatched, 1 not compared (the vector at the "
      "end of the file)\n";
  for (const auto& c : cases) {
    const std::string args = std::string("-q -l P -o o.txt -e good.exp ") + c.args;
    const std::string how = c.redirect;
    std::optional<testing::FifoWriter> writer;
    if (how == "fifo") writer.emplace(dir_.File("pipe"), kVectors);
    Outcome run = how == "file" || how == "fifo" ? Gatesim(dir_, args) : FromPipe(dir_, args, how);
    writer.reset();
    std::remove(dir_.File("pipe").c_str());
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.err, summary) << c.name;
    EXPECT_EQ(ReadFile(dir_.File("o.txt")), "1\n1\n1\n0\n0\n") << c.name;
  }
  // A mismatch is placed in a regular file only.
  WriteFile(dir_.File("bad.exp"), "1\n1\n0\n0\n");
  Outcome run = FromPipe(dir_, "-q -l P -o o.txt -e bad.exp -r /dev/fd/3", "3<&0");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err,
            "bad.exp:3: vector 3: output 'Y' expected 0, got 1\n"
            "gatesim: bad.exp: 4 vectors compared, 1 mismatched, 1 not compared (the vector at "
            "the end of the file)\n");
}

TEST_F(ExpectedCommand, ExpectedFilesEndingAndFailingAtTheirEdges) {
  struct {
    const char* name;
    const char* expected;  // the bytes of e.exp, or nullptr for no such file
    int status;
    const char* err;
  } cases[] = {
      {"a blank last line is no line", "1\n1\n1\n0\n\n", 0,
       "gatesim: e.exp: 4 vectors compared, 0 mismatched, 1 not compared (the vector at the end "
       "of the file)\n"},
      {"blanks and a tab on the last line", "1\n1\n1\n0\n0\n \t", 0,
       "gatesim: e.exp: 5 vectors compared, 0 mismatched\n"},
      {"surplus lines alone fail the check", "1\n1\n1\n0\n0\n1\n", 3,
       "e.exp:6: no vector for this line\n"
       "gatesim: e.exp: 5 vectors compared, 0 mismatched, 1 expected lines without a vector\n"},
      {"a missing expected file stops before the run", nullptr, 1,
       "gatesim: e.exp: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    std::remove(dir_.File("e.exp").c_str());
    if (c.expected) WriteFile(dir_.File("e.exp"), c.expected);
    WriteFile(dir_.File("o.txt"), "old\n");
    Outcome run = Gatesim(dir_, "-q -l P -o o.txt -e e.exp -r v.txt");
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    if (c.status == 1) {
      EXPECT_EQ(ReadFile(dir_.File("o.txt")), "old\n") << c.name;
    }
  }
  EXPECT_FALSE(FileExists(dir_.File("Vystup.txt")));
}

// Without outputs every line is blank, the last one included.
TEST_F(ExpectedCommand, WithoutOutputsABlankLastLineIsALine) {
  WriteFile(dir_.File("two.vec"), "\n\n");
  WriteFile(dir_.File("e.exp"), "\n\n");
  Outcome run = Gatesim(dir_, "-q -o o.txt -e e.exp -r two.vec");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "gatesim: e.exp: 2 vectors compared, 0 mismatched, 1 not compared (the vector at the "
            "end of the file)\n");
}

// The check reads the output file back, which a FIFO, /dev/null or a pipe
// behind /dev/stdout cannot give: refused before the run, not a wait for
// ever or a report of vectors that seem to be missing.
TEST_F(ExpectedCommand, AnOutputThatCannotBeReadBackIsRefusedBeforeTheRun) {
  ASSERT_EQ(::mkfifo(dir_.File("fifo").c_str(), 0600), 0);
  struct {
    const char* output;
    const char* redirect;
  } cases[] = {
      {"/dev/null", ""},
      {"fifo", ""},
      {"/dev/stdout", "| cat"},
  };
  for (const auto& c : cases) {
    Outcome run = Gatesim(dir_, std::string("-q -l P -e good.exp -o ") + c.output + " -r v.txt",
                          ">.stdout", c.redirect);
    EXPECT_EQ(run.status, 1) << c.output;
    EXPECT_EQ(run.err, std::string("gatesim: ") + c.output +
                           ": Is not a regular file, which --expect needs to read the output "
                           "back\n")
        << c.output;
    EXPECT_EQ(run.out, "") << c.output;
  }
}

}  // namespace
}  // namespace gatesim
