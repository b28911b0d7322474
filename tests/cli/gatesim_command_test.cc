// End-to-end cases of the `gatesim` command through real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "cli/command_runner.h"
#include "test_support.h"

namespace gatesim {
namespace {

using testing::FileExists;
using testing::Gatesim;
using testing::kExampleDescription;
using testing::Outcome;
using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

// Runs the gatesim command on real files and checks its exit status, its two output streams and
// the files it leaves. Each test gets a scratch directory of its own holding the example
// description and one small vector file; relative names in the arguments resolve there. Most tests
// walk a table of command lines in that one directory, so files left by one row are still there
// for the next. The statuses checked are 0 for success, 1 for a file or write error, 2 for a usage
// error and 3 for mismatched expected values.
class GatesimCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name contains a blank, so the command lines below have to put it in single quotes.
    WriteFile(dir_.File("Popis site.txt"), kExampleDescription);
    WriteFile(dir_.File("Vstupy.txt"), "110\n");
  }
  ScratchDir dir_;
};

// Without -q the result lines go both to standard output and to the output file, so the same bytes
// are expected in both places.
TEST_F(GatesimCommand, BundledExampleGivesTheWalkThroughLines) {
  Outcome run = Gatesim(dir_, "--load '" GATESIM_EXAMPLES_DIR
                              "/Popis site.txt' --run '" GATESIM_EXAMPLES_DIR "/Vstupy.txt'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "0\n0\n");
  EXPECT_EQ(ReadFile(dir_.File("Vystup.txt")), "0\n0\n") << "default output in the current folder";
}

// The sums are compared with the bundled expected.txt byte for byte, line ends included.
TEST_F(GatesimCommand, AdderExampleMatchesArithmetic) {
  Outcome run = Gatesim(dir_, "-q -l '" GATESIM_EXAMPLES_DIR
                              "/adder4/description.txt' -o sums.txt "
                              "-r '" GATESIM_EXAMPLES_DIR "/adder4/vectors.txt'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir_.File("sums.txt")), ReadFile(GATESIM_EXAMPLES_DIR "/adder4/expected.txt"));
}

TEST_F(GatesimCommand, ActionsRunInOrderOnOneSetOfTables) {
  // There is no line end after 000, so this file gives one result line. "110\n" gives two, since
  // the line end is followed by one more, final vector.
  WriteFile(dir_.File("second.txt"), "000");
  Outcome run = Gatesim(dir_,
                        "-r Vstupy.txt -l 'Popis site.txt' -o first.out -r Vstupy.txt -q "
                        "-o second.out -r second.txt");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "") << "--quiet applies wherever it stands";
  // With no description loaded there are no outputs to print, and the four bytes of "110\n" give
  // five empty lines.
  EXPECT_EQ(ReadFile(dir_.File("Vystup.txt")), "\n\n\n\n\n") << "run before any load";
  EXPECT_EQ(ReadFile(dir_.File("first.out")), "0\n0\n");
  EXPECT_EQ(ReadFile(dir_.File("second.out")), "1\n");
}

TEST_F(GatesimCommand, UsageErrorsCarryOutNothing) {
  // Several rows put a valid run before the mistake. The missing Vystup.txt below then shows that
  // the whole command line is checked before the first action starts. An empty command line, or -q
  // alone, is an error too because it asks for no action.
  for (const char* args : {"-l 'Popis site.txt' -r Vstupy.txt --bogus", "-r Vstupy.txt -l", "",
                           "-q", "-r Vstupy.txt stray"}) {
    Outcome run = Gatesim(dir_, args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_EQ(run.out, "") << args;
    EXPECT_TRUE(run.err.starts_with("gatesim: ")) << args << "\n" << run.err;
    EXPECT_TRUE(run.err.ends_with("\nTry 'gatesim --help' for more information.\n")) << args << "\n"
                                                                                     << run.err;
    EXPECT_FALSE(FileExists(dir_.File("Vystup.txt"))) << args;
  }
}

TEST_F(GatesimCommand, FileErrorStopsLaterActionsWithStatusOne) {
  // Named as output in two rows whose vector file cannot be read. Its old content must survive, so
  // the output may not be emptied before the vector file is known to be readable.
  WriteFile(dir_.File("precious.out"), "keep\n");
  // Rows with a second run after the failing action show that it is not started: other.out and
  // Vystup.txt never appear. An empty file name is shown as '' so that the message still names
  // something.
  struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"-l missing.txt -r Vstupy.txt", "gatesim: missing.txt: No such file or directory\n"},
      {"-l 'Popis site.txt' -o precious.out -r nowhere.txt -o other.out -r Vstupy.txt",
       "gatesim: nowhere.txt: No such file or directory\n"},
      {"-l . -r Vstupy.txt", "gatesim: .: Is a directory\n"},
      {"-o /dev/full -r Vstupy.txt -l 'Popis site.txt'",
       "gatesim: /dev/full: No space left on device\n"},
      {"-o '' -r Vstupy.txt", "gatesim: '': No such file or directory\n"},
      {"-o . -r Vstupy.txt", "gatesim: .: Is a directory\n"},
      {"-o no/such.out -r Vstupy.txt", "gatesim: no/such.out: No such file or directory\n"},
      {"-l 'Popis site.txt' -o precious.out -r . -r Vstupy.txt", "gatesim: .: Is a directory\n"},
      {"-o Vstupy.txt -r Vstupy.txt",
       "gatesim: Vstupy.txt: Is both the output file and the vector file; left as it was\n"},
  };
  for (const auto& c : cases) {
    Outcome run = Gatesim(dir_, c.args);
    EXPECT_EQ(run.status, 1) << c.args;
    EXPECT_EQ(run.err, c.message) << c.args;
    EXPECT_FALSE(FileExists(dir_.File("Vystup.txt"))) << c.args;
    EXPECT_FALSE(FileExists(dir_.File("other.out"))) << c.args;
    // A missing parent directory of the output is reported, not created.
    EXPECT_FALSE(FileExists(dir_.File("no"))) << c.args;
  }
  EXPECT_EQ(ReadFile(dir_.File("precious.out")), "keep\n");
  EXPECT_EQ(ReadFile(dir_.File("Vstupy.txt")), "110\n");
}

TEST_F(GatesimCommand, FifoDevNullAndCutFilesGiveTheirDefinedResult) {
  std::string example = kExampleDescription;
  // Adding 2 keeps the opening quote and the M but drops the closing quote, so the text ends in
  // the middle of the attribute value.
  WriteFile(dir_.File("cut-value.txt"), example.substr(0, example.find("'M'") + 2));
  // Cuts just before the last closing tag, which leaves the last gate open. That gate is dropped,
  // nothing drives the output any more, and both result lines are -1.
  WriteFile(dir_.File("cut-gate.txt"), example.substr(0, example.rfind("</")));
  struct {
    const char* name;
    const char* fifo_bytes;  // written to the FIFO "pipe", or nullptr for none
    const char* args;
    const char* out;
  } cases[] = {
      {"vector fifo", "110\n", "-l 'Popis site.txt' -r pipe", "0\n0\n"},
      {"description fifo", kExampleDescription, "-l pipe -r Vstupy.txt", "0\n0\n"},
      {"/dev/null vectors: one vector of -1", nullptr, "-l 'Popis site.txt' -r /dev/null", "-1\n"},
      {"/dev/null description adds nothing", nullptr, "-l /dev/null -r Vstupy.txt", "\n\n\n\n\n"},
      {"cut inside a value: no M, no gate", nullptr, "-l cut-value.txt -r Vstupy.txt", "-1\n-1\n"},
      {"cut inside a gate: only the first gate", nullptr, "-l cut-gate.txt -r Vstupy.txt",
       "-1\n-1\n"},
  };
  for (const auto& c : cases) {
    // The writer has to be in place before gatesim starts, because opening a FIFO for reading
    // waits for the other end. It is destroyed after the run and before the name is removed, which
    // frees "pipe" for the next row. In rows without a FIFO the removal simply fails and its
    // result is ignored.
    std::optional<testing::FifoWriter> writer;
    if (c.fifo_bytes) writer.emplace(dir_.File("pipe"), c.fifo_bytes);
    Outcome run = Gatesim(dir_, std::string("-o out.txt ") + c.args);
    writer.reset();
    std::remove(dir_.File("pipe").c_str());
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << c.name;
    EXPECT_EQ(ReadFile(dir_.File("out.txt")), c.out) << c.name;
  }
}

TEST_F(GatesimCommand, FullStandardOutputIsAnError) {
  // Every write to /dev/full fails with "No space left on device". With -q the run sends nothing
  // to standard output, so the same redirection does no harm and the status is 0.
  struct {
    const char* args;
    int status;
    const char* err;
  } cases[] = {
      {"-l 'Popis site.txt' -r Vstupy.txt", 1,
       "gatesim: standard output: No space left on device\n"},
      {"-l 'Popis site.txt' -d", 1, "gatesim: standard output: No space left on device\n"},
      {"-q -l 'Popis site.txt' -r Vstupy.txt", 0, ""},
  };
  for (const auto& c : cases) {
    Outcome run = Gatesim(dir_, c.args, ">/dev/full");
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_EQ(run.err, c.err) << c.args;
  }
}

// The run stops at the failed write: the output file holds the lines up to
// about where standard output failed, not the whole run.
TEST_F(GatesimCommand, FullStandardOutputStopsTheRun) {
  std::string vectors;
  // A complete run would write 100001 lines, one for each vector and one for the final vector. The
  // limit of 10000 below leaves room for buffered output and still tells an early stop from a full
  // run.
  for (int i = 0; i < 100000; ++i) vectors += "110\n";
  WriteFile(dir_.File("many.txt"), vectors);
  Outcome run = Gatesim(dir_, "-l 'Popis site.txt' -o out.txt -r many.txt", ">/dev/full");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "gatesim: standard output: No space left on device\n");
  std::string written = ReadFile(dir_.File("out.txt"));
  EXPECT_LT(std::count(written.begin(), written.end(), '\n'), 10000) << "the run went on";
}

TEST_F(GatesimCommand, DumpPrintsTablesAsJsonInTheirOwnOrder) {
  // The byte 0xff is not valid UTF-8; the dump shows it as the replacement character, bytes ef bf
  // bd. The input names come in the order b, a so that the expected text can tell the two orders
  // apart: Signals is sorted by name, while InputNames keeps the order of the file. The a stands
  // only inside the gate and is still listed as an input.
  WriteFile(dir_.File("odd.txt"), "<input id='b\xff'/><gate type='or'><input id='a'/></gate>");
  Outcome run = Gatesim(dir_, "--load odd.txt -d");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "{\n"
            "  \"Signals\": {\n"
            "    \"a\": -1,\n"
            "    \"b\xef\xbf\xbd\": -1\n"
            "  },\n"
            "  \"InputNames\": [\n"
            "    \"b\xef\xbf\xbd\",\n"
            "    \"a\"\n"
            "  ],\n"
            "  \"OutputNames\": [],\n"
            "  \"GateList\": [\n"
            "    {\n"
            "      \"a\": \"in\",\n"
            "      \"typ\": \"or\"\n"
            "    }\n"
            "  ]\n"
            "}\n");
}

// The tables a dump or a later run reads hold the values a run left.
TEST_F(GatesimCommand, ActionsAfterARunSeeItsFinalValues) {
  // -q drops the copy of the results but not the dump. The searched text has no comma after the 0,
  // so it matches only while Y is the last entry of its object.
  Outcome run = Gatesim(dir_, "-q -l 'Popis site.txt' -r Vstupy.txt -d");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"Y\": 0\n"), std::string::npos) << run.out;
  // An empty vector file still gives one vector, with its inputs at -1. No gate can compute then,
  // so Y stays at the 0 of the first run; in a fresh command the same vector prints -1.
  WriteFile(dir_.File("empty.txt"), "");
  run = Gatesim(dir_, "-q -l 'Popis site.txt' -o first -r Vstupy.txt -o second -r empty.txt");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir_.File("second")), "0\n") << "Y keeps the first run's value";
}

TEST_F(GatesimCommand, ExpectReportsMismatchesWithStatusThree) {
  WriteFile(dir_.File("vectors.txt"), "110\n000\n");  // lines 0, 1, and 1 for the final vector
  // The x accepts whatever value the third vector gives, here 1.
  WriteFile(dir_.File("good.txt"), "0\n1\nx\n");
  WriteFile(dir_.File("bad.txt"), "1\n1\n2\n-1\n");
  // Its fourth vector finds no line in good.txt, and a vector without an expected line counts as a
  // mismatch.
  WriteFile(dir_.File("four.txt"), "110\n000\n111\n110");  // no final line-end vector
  // Mismatches do not stop the command, and a later comparison that matches does not take status 3
  // back. A file error after them does win and turns the status into 1, with the mismatch report
  // still printed. After -e '' the next run is not compared, so it adds no report line.
  struct {
    const char* args;
    int status;
    const char* err;
  } cases[] = {
      {"-q -l 'Popis site.txt' -e good.txt -r vectors.txt", 0,
       "gatesim: good.txt: 3 vectors compared, 0 mismatched\n"},
      {"-q -l 'Popis site.txt' -e bad.txt -r vectors.txt -e '' -r vectors.txt", 3,
       "bad.txt:1: vector 1 (vectors.txt:1:1): output 'Y' expected 1, got 0\n"
       "bad.txt:3: malformed expected line \"2\": unexpected character '2' at column 1\n"
       "bad.txt:4: no vector for this line\n"
       "gatesim: bad.txt: 3 vectors compared, 2 mismatched, 1 expected lines without a vector\n"},
      {"-q -l 'Popis site.txt' -e bad.txt -r vectors.txt -r missing.txt", 1,
       "bad.txt:1: vector 1 (vectors.txt:1:1): output 'Y' expected 1, got 0\n"
       "bad.txt:3: malformed expected line \"2\": unexpected character '2' at column 1\n"
       "bad.txt:4: no vector for this line\n"
       "gatesim: bad.txt: 3 vectors compared, 2 mismatched, 1 expected lines without a vector\n"
       "gatesim: missing.txt: No such file or directory\n"},
      {"-q -l 'Popis site.txt' -e bad.txt -r vectors.txt -e good.txt -r vectors.txt", 3,
       "bad.txt:1: vector 1 (vectors.txt:1:1): output 'Y' expected 1, got 0\n"
       "bad.txt:3: malformed expected line \"2\": unexpected character '2' at column 1\n"
       "bad.txt:4: no vector for this line\n"
       "gatesim: bad.txt: 3 vectors compared, 2 mismatched, 1 expected lines without a vector\n"
       "gatesim: good.txt: 3 vectors compared, 0 mismatched\n"},
      {"-q -l 'Popis site.txt' -e good.txt -r four.txt", 3,
       "good.txt: vector 4 (four.txt:4:1): no expected line (got 0)\n"
       "gatesim: good.txt: 4 vectors compared, 1 mismatched\n"},
  };
  for (const auto& c : cases) {
    Outcome run = Gatesim(dir_, c.args);
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_EQ(run.err, c.err) << c.args;
  }
}

TEST_F(GatesimCommand, WarningsNameFileLineAndColumnAndChangeNothing) {
  WriteFile(dir_.File("typo.txt"),
            "<output id='Y'/>\n<gate type='Not'>\n<input id='A'/>\n"
            "<output id='Y'/>\n</gate>\n");
  Outcome plain = Gatesim(dir_, "-l typo.txt -d");
  Outcome warned = Gatesim(dir_, "-W -l typo.txt -d");
  EXPECT_EQ(warned.status, 0);
  EXPECT_EQ(warned.out, plain.out);
  EXPECT_EQ(plain.err, "");
  EXPECT_EQ(warned.err,
            "typo.txt:2:1: warning: gate type 'Not' differs from 'not' in letter case: the gate "
            "computes nothing\n");
}

TEST_F(GatesimCommand, ExplainAndWaveformFollowTheRun) {
  // Gives A the value 1 and leaves the rest undefined, so the explanation goes back from Y over M
  // to B. The line end adds a second vector with all inputs at -1, and there the and gate is
  // reported as waiting for A.
  WriteFile(dir_.File("partial.txt"), "1xx\n");
  Outcome run = Gatesim(dir_, "-q --explain -l 'Popis site.txt' --vcd run.vcd -r partial.txt");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "gatesim: vector 1: output 'Y' is undefined: gate 2 (not) waits for 'M'; gate 1 (and) "
            "waits for 'B'; 'B' is given -1 by the vector and driven by no gate\n"
            "gatesim: vector 2: output 'Y' is undefined: gate 2 (not) waits for 'M'; gate 1 (and) "
            "waits for 'A'; 'A' is given -1 by the vector and driven by no gate\n");
  // In VCD syntax this is time 1 followed by the value x for the signal with the code "!", so an
  // undefined value is written as x and not as -1.
  EXPECT_NE(ReadFile(dir_.File("run.vcd")).find("#1\nx!\n"), std::string::npos);

  Outcome missing = Gatesim(dir_, "-l 'Popis site.txt' --vcd other.vcd -r nothing.txt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_FALSE(FileExists(dir_.File("other.vcd"))) << "no waveform without a vector file";
  // The vector file is readable here, so the error can come only from the waveform path, whose
  // directory does not exist.
  Outcome unwritable = Gatesim(dir_, "-l 'Popis site.txt' --vcd no/such/dir.vcd -r partial.txt");
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err, "gatesim: no/such/dir.vcd: No such file or directory\n");
}

TEST_F(GatesimCommand, StatsSummariseEachRunOnStandardError) {
  Outcome run = Gatesim(dir_, "-q --stats -l 'Popis site.txt' -r Vstupy.txt -r Vstupy.txt");
  EXPECT_EQ(run.status, 0) << run.err;
  // Two lines and not four: the second run replaces the output of the first.
  EXPECT_EQ(ReadFile(dir_.File("Vystup.txt")), "0\n0\n");
  // Two vectors, one pass each, two gates per pass; nothing else (no
  // progress line: standard error is not a terminal).
  const std::string line = "gatesim: Vstupy.txt: 2 vectors, 2 passes, 4 gate evaluations in ";
  // Calling rfind with position 0 tests for a prefix. The text stops after "in " because what
  // follows differs from run to run. This is an assertion since the search for the second line
  // builds on the first.
  ASSERT_EQ(run.err.rfind(line, 0), 0u) << run.err;
  std::size_t second = run.err.find('\n') + 1;
  EXPECT_EQ(run.err.compare(second, line.size(), line), 0) << run.err;
  // Also covers a missing line end: find would then return npos, adding 1 would wrap to 0, and the
  // comparison above would look at the first line again.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
  EXPECT_EQ(run.err.find('\r'), std::string::npos);
}

TEST_F(GatesimCommand, HelpAndVersionSucceed) {
  Outcome help = Gatesim(dir_, "--help");
  EXPECT_EQ(help.status, 0);
  // Looks for single words only, so the help text can be reworded freely as long as these options
  // and the exit status section stay in it.
  for (const char* word : {"--load", "--output", "--run", "--dump", "--quiet", "--expect",
                           "--warnings", "--vcd", "--explain", "--stats", "Exit status"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  Outcome version = Gatesim(dir_, "--version");
  EXPECT_EQ(version.status, 0);
  // Only the program name at the start is checked, so a new version number does not break the
  // test.
  EXPECT_EQ(version.out.rfind("gatesim ", 0), 0u) << version.out;
}

}  // namespace
}  // namespace gatesim
