// No command line makes gatesim write over a file it reads, or write two of
// its results into one file: such a run is refused before anything is
// written, whatever names lead to the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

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

// Starts gatesim on command lines whose roles collide on one file and checks that the refusal
// names both roles and leaves the disk as it was. SetUp fills a scratch directory with a known set
// of files plus a symbolic link, a hard link and a subdirectory, so that one file can be reached
// by several names. The table tests run each row in that same directory, compare status and
// messages, then call ExpectFilesKept, so a row that wrote something would also upset the rows
// after it. Two tests cover the opposite side: commands that look similar but must succeed.
class FileRoles : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [name, bytes] : kFiles) WriteFile(dir_.File(name), bytes);
    // The link target is relative, so it resolves inside the scratch directory wherever that lies.
    // link.vec and hard.vec are both further names of v.txt: one is followed by path, the other
    // shares the same file on disk.
    std::filesystem::create_symlink("v.txt", dir_.File("link.vec"));
    std::filesystem::create_hard_link(dir_.File("v.txt"), dir_.File("hard.vec"));
    // Needed by paths such as sub/../new.txt, which can be resolved only while sub exists.
    std::filesystem::create_directory(dir_.File("sub"));
  }

  // Checks that a refused command had no effect: every prepared file keeps its bytes, and neither
  // Vystup.txt, the output used without -o, nor new.txt, the harmless output in many rows, was
  // created.
  void ExpectFilesKept(const std::string& context) {
    for (const auto& [name, bytes] : kFiles) EXPECT_EQ(ReadFile(dir_.File(name)), bytes) << context;
    EXPECT_FALSE(FileExists(dir_.File("Vystup.txt"))) << context;
    EXPECT_FALSE(FileExists(dir_.File("new.txt"))) << context;
  }

  // e.txt and exp.txt hold what the example description gives for v.txt, so a run that is allowed
  // to compare against them ends with status 0 and not with a mismatch.
  static inline const std::pair<const char*, const char*> kFiles[] = {
      {"P", testing::kExampleDescription},
      {"v.txt", "110\n"},
      {"s.vec", "011\n"},
      {"e.txt", "0\n0\n"},
      {"exp.txt", "0\n0\n"},
      {"o.txt", "old output\n"},
  };
  ScratchDir dir_;
};

TEST_F(FileRoles, ARunThatWouldWriteAFileItReadsIsRefused) {
  // The rows reach the clash by plain names, links, redirected standard input, an inherited
  // descriptor and standard output. For new.txt and sub/../new.txt neither name exists yet, so the
  // clash has to be found without an existing file to compare.
  struct {
    const char* args;
    const char* redirect;
    const char* err;
  } cases[] = {
      {"-l P -o o.txt --vcd s.vec -r s.vec", "",
       "gatesim: s.vec: Is both the VCD file and the vector file; left as it was\n"},
      {"-l P --vcd e.txt -e e.txt -r v.txt", "",
       "gatesim: e.txt: Is both the VCD file and the expected file; left as it was\n"},
      {"-l P --vcd o.txt -o o.txt -r v.txt", "",
       "gatesim: o.txt: Is both the output file and the VCD file; left as it was\n"},
      {"-q -l P -e exp.txt -o exp.txt -r v.txt", "",
       "gatesim: exp.txt: Is both the output file and the expected file; left as it was\n"},
      {"-l P -o P -r v.txt", "",
       "gatesim: P: Is both the output file and the description; left as it was\n"},
      {"-l P -o link.vec -r v.txt", "",
       "gatesim: link.vec: Is both the output file and the vector file; left as it was\n"},
      {"-l P --vcd hard.vec -r v.txt", "",
       "gatesim: hard.vec: Is both the VCD file and the vector file; left as it was\n"},
      {"-l P -o v.txt -r /dev/stdin", "<v.txt",
       "gatesim: v.txt: Is both the output file and the vector file; left as it was\n"},
      {"-l P -o v.txt -r -", "<v.txt",
       "gatesim: v.txt: Is both the output file and the vector file; left as it was\n"},
      {"-l - -o P -r v.txt", "<P",
       "gatesim: P: Is both the output file and the description; left as it was\n"},
      {"-l P -o /dev/fd/3 -r v.txt", "3>>v.txt",
       "gatesim: /dev/fd/3: Is both the output file and the vector file; left as it was\n"},
      {"-l P -o new.txt --vcd sub/../new.txt -r v.txt", "",
       "gatesim: new.txt: Is both the output file and the VCD file; left as it was\n"},
      {"-l P -o new.txt -r v.txt", ">>v.txt",
       "gatesim: standard output: Is both the copy on standard output and the vector file; left "
       "as it was\n"},
      {"-l P -d", ">>P",
       "gatesim: standard output: Is both the dump on standard output and the description; left "
       "as it was\n"},
  };
  for (const auto& c : cases) {
    std::string context = std::string(c.args) + " " + c.redirect;
    // In the last row the redirection is standard output itself.
    bool appends = std::string(c.redirect).starts_with(">>");
    // ">>v.txt" takes the place of ">.stdout", while "3>>v.txt" starts with 3 and is added beside
    // it. Appending matters: with ">" the shell would empty the file before gatesim started, and
    // the check of its bytes would fail whatever gatesim did.
    Outcome run =
        appends ? Gatesim(dir_, c.args, c.redirect) : Gatesim(dir_, c.args, ">.stdout", c.redirect);
    EXPECT_EQ(run.status, 1) << context;
    EXPECT_EQ(run.err, c.err) << context;
    EXPECT_EQ(run.out, "") << context;
    // In the rows that append standard output to v.txt or P, this is the check that shows nothing
    // was added there.
    ExpectFilesKept(context);
  }
}

TEST_F(FileRoles, DevicesAndDistinctFilesAreFine) {
  for (const char* args : {"-l P -o /dev/null --vcd /dev/null -r v.txt",
                           "-q -l P -e exp.txt -o new.txt --vcd sub/new.txt -r v.txt"}) {
    Outcome run = Gatesim(dir_, args);
    EXPECT_EQ(run.status, 0) << args << ": " << run.err;
  }
}

// What an earlier action read is spared by every later write too, and the
// command is refused before its first action, so not even the runs before
// the clash leave a file.
TEST_F(FileRoles, NoWriteTouchesAFileThatAnEarlierActionRead) {
  // In the third row -e '' ends the comparison before the second run, yet e.txt still counts as
  // read. In the last row the read goes through link.vec and the write through hard.vec, both
  // names of v.txt. Messages quote the name as typed, hence ./e.txt.
  struct {
    const char* args;
    const char* err;
  } cases[] = {
      {"-l P -o new.txt -r v.txt -o v.txt -r new.txt",
       "gatesim: v.txt: Is both the output file and the vector file of an earlier run; left as "
       "it was\n"},
      {"-l P -o new.txt -r v.txt --vcd v.txt -r s.vec",
       "gatesim: v.txt: Is both the VCD file and the vector file of an earlier run; left as it "
       "was\n"},
      {"-q -l P -o new.txt -e e.txt -r v.txt -e '' -o e.txt -r v.txt",
       "gatesim: e.txt: Is both the output file and the expected file of an earlier run; left "
       "as it was\n"},
      {"-l P -o new.txt -r v.txt --random-vectors v.txt",
       "gatesim: v.txt: Is both the vector file written and the vector file of an earlier run; "
       "left as it was\n"},
      {"-l P -q -o new.txt -e e.txt -r v.txt --exhaustive-vectors ./e.txt",
       "gatesim: ./e.txt: Is both the vector file written and the expected file of an earlier "
       "run; left as it was\n"},
      {"-l P -o new.txt -r link.vec -o hard.vec -r s.vec",
       "gatesim: hard.vec: Is both the output file and the vector file of an earlier run; left "
       "as it was\n"},
  };
  for (const auto& c : cases) {
    Outcome run = Gatesim(dir_, c.args);
    EXPECT_EQ(run.status, 1) << c.args;
    EXPECT_EQ(run.err, c.err) << c.args;
    EXPECT_EQ(run.out, "") << c.args;
    ExpectFilesKept(c.args);
  }
}

// A FIFO read a second time would wait for a writer that may never come:
// such a command is refused before the FIFO is opened at all.
TEST_F(FileRoles, APipeIsReadByOneRoleOnly) {
  // Nothing ever opens this FIFO for writing, so a command that opened it for reading would hang
  // the test instead of failing it.
  ASSERT_EQ(::mkfifo(dir_.File("ff").c_str(), 0600), 0);
  // In the first row a single -e clashes with itself, because the expected file is read again for
  // each of the two runs.
  struct {
    const char* args;
    const char* err;
  } cases[] = {
      {"-q -l P -e ff -r v.txt -r s.vec",
       "gatesim: ff: Is both the expected file and the expected file of an earlier run, but a "
       "pipe or FIFO can be read only once\n"},
      {"-q -r ff -r ./ff",
       "gatesim: ./ff: Is both the vector file and the vector file of an earlier run, but a pipe "
       "or FIFO can be read only once\n"},
      {"-q -l P -e ff -r ff",
       "gatesim: ff: Is both the expected file and the vector file, but a pipe or FIFO can be "
       "read only once\n"},
      {"-l ff -r sub/../ff",
       "gatesim: sub/../ff: Is both the vector file and the description, but a pipe or FIFO can "
       "be read only once\n"},
  };
  for (const auto& c : cases) {
    Outcome run = Gatesim(dir_, c.args);
    EXPECT_EQ(run.status, 1) << c.args;
    EXPECT_EQ(run.err, c.err) << c.args;
    ExpectFilesKept(c.args);
  }
}

// A file that a run wrote may be read by a later one, and written again
// while nothing read it.
TEST_F(FileRoles, WritingAgainWhatNoActionReadIsFine) {
  // All rows share one directory, so the third writes new.txt although the command before it read
  // that file: what was read counts only within one command. The second row also shows that a
  // regular file, unlike a FIFO, may be read twice.
  for (const char* args : {"-q -l P -o new.txt -r v.txt -o new.txt -r s.vec",
                           "-q -l P --random-vectors new.txt -r new.txt -o o.txt -r new.txt",
                           "-q -l P -e exp.txt -o new.txt -r v.txt -o new.txt -r v.txt"}) {
    Outcome run = Gatesim(dir_, args);
    EXPECT_EQ(run.status, 0) << args << ": " << run.err;
  }
}

}  // namespace
}  // namespace gatesim
