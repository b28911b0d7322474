// End-to-end cases of what `gatesim` tells on standard error: messages that
// cannot be misread, the expected-file check around the vector at the end of
// the file, and the warnings of -W.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_runner.h"
#include "test_support.h"

namespace gatesim {
namespace {

using testing::DeadlineIn;
using testing::kExampleDescription;
using testing::kSlowBuild;
using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

// This file's own result type, separate from testing::Outcome, which the standard input test below
// names in full. The status is the exit code, or -1 when a signal ended gatesim.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs gatesim in `dir` with `args` passed as they are (no shell, so names
// may hold any byte). Gives up, killing it, after 20 seconds.
Outcome Gatesim(const ScratchDir& dir, const std::vector<std::string>& args) {
  // The captured streams lie in the scratch directory under dotted names and are removed before
  // returning, so they do not stay among the files of the test.
  std::string out_path = dir.File(".stdout"), err_path = dir.File(".stderr");
  pid_t child = ::fork();
  if (child == 0) {
    // Opened before chdir, so both paths are resolved from the directory of the test process.
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A failure in the child shows up as status 127, which no case expects. _exit leaves without
    // running the exit handlers or flushing the stdio buffers copied from the test process.
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(dir.path().c_str()) != 0) {
      ::_exit(127);
    }
    // The pointers refer to the strings in args, which outlive the call to execv. The casts are
    // needed only because execv takes char* const[]; the list must end with a null pointer.
    std::vector<char*> argv{const_cast<char*>(GATESIM_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(GATESIM_BINARY, argv.data());
    ::_exit(127);
  }
  int raw = 0;
  const auto deadline = DeadlineIn(20);
  // With WNOHANG, waitpid gives 0 as long as the child runs, so the loop can watch the deadline
  // between polls.
  while (::waitpid(child, &raw, WNOHANG) == 0) {
    // After the kill, the blocking waitpid reaps the child and puts the signal in raw, so the
    // caller sees status -1 besides the failure added here.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &raw, 0);
      ADD_FAILURE() << "gatesim did not finish within " << 20 * kSlowBuild << " s";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The initializers in braces are evaluated from left to right, and both files are read before
  // they are removed below.
  Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out_path), ReadFile(err_path)};
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return outcome;
}

class Messages : public ::testing::Test {
 protected:
  // The same description is stored under two names, so that a test can use a name with a space
  // without changing what is simulated.
  void SetUp() override {
    WriteFile(dir_.File("net.txt"), kExampleDescription);
    WriteFile(dir_.File("Popis site.txt"), kExampleDescription);
    WriteFile(dir_.File("vectors.txt"), "110\n000\n");  // lines 0, 1, and 1 for the final vector
  }
  ScratchDir dir_;
};

// ---- File names and names inside messages ----

TEST_F(Messages, FileNamesAreQuotedAsAShellNeedsThem) {
  // A name with a space gets single quotes. A single quote inside closes the quoting, is escaped,
  // and opens it again. A line end or the byte 0xff needs the $'...' form, and a plain name stays
  // bare.
  struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"my net.txt", "'my net.txt'"},
      {"it's.txt", "'it'\\''s.txt'"},
      {"a\nb.txt", "$'a\\nb.txt'"},
      {"bad\xff.txt", "$'bad\\xff.txt'"},
      {"plain-name_1.txt", "plain-name_1.txt"},
  };
  for (const auto& c : cases) {
    // The file must not exist yet: the load has to fail with the name in its message.
    Outcome load = Gatesim(dir_, {"-l", c.name});
    EXPECT_EQ(load.status, 1);
    EXPECT_EQ(load.err, "gatesim: " + c.shown + ": No such file or directory\n") << c.shown;
    // Now the file is created and named as both output and vector file, which brings the quoted
    // name into a second kind of message. This must follow the load above, which relies on the
    // file being absent.
    WriteFile(dir_.File(c.name), "110\n");
    Outcome run = Gatesim(dir_, {"-q", "-l", "net.txt", "-o", c.name, "-r", c.name});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "gatesim: " + c.shown +
                           ": Is both the output file and the vector file; left as it was\n")
        << c.shown;
  }
}

TEST_F(Messages, ExpectedCheckQuotesFilesNamesAndCutsLongLines) {
  // One line for each kind of complaint: a valid value that differs, a line of 200 entries of
  // which only the first 80 are shown, and a control character that must appear escaped.
  WriteFile(dir_.File("exp ected.txt"), "1\n" + std::string(200, '0') + "\n\x1b\n");
  // The description also serves as the vector file, so a quoted name appears in the vector
  // position too. Its first vector leaves Y undefined, hence "got -1".
  Outcome run =
      Gatesim(dir_, {"-q", "-l", "Popis site.txt", "-e", "exp ected.txt", "-r", "Popis site.txt"});
  EXPECT_EQ(run.status, 3);
  std::string head =
      "'exp ected.txt':1: vector 1 ('Popis site.txt':1:1): output 'Y' expected 1, "
      "got -1\n"
      "'exp ected.txt':2: malformed expected line \"" +
      std::string(80, '0') +
      "\"... (200 bytes): 200 entries for 1 outputs\n"
      "'exp ected.txt':3: malformed expected line \"\\x1b\": unexpected character "
      "'\\x1b' at column 1\n";
  // Only the beginning is compared, because the description read as vectors yields further
  // messages. The summary is looked for after a line end, so it must begin a line of its own.
  EXPECT_EQ(run.err.substr(0, head.size()), head);
  EXPECT_NE(run.err.find("\ngatesim: 'exp ected.txt': "), std::string::npos) << run.err;
}

TEST_F(Messages, WarningsExplanationsAndStatsShowNamesThatCannotBeMisread) {
  WriteFile(dir_.File("odd net.txt"),
            "<output id='\x1b[1mY'/>\n<output id='Z'/>\n"
            "<gate type='not'><input id='A\nB'/><output id='Z'/></gate>\n");
  // The single input gets 'x', which the explanation below reports as -1. The line end after it
  // adds the vector at the end of the file, so the statistics count 2 vectors.
  WriteFile(dir_.File("odd vectors.txt"), "x\n");
  Outcome run = Gatesim(
      dir_, {"-q", "-W", "--explain", "--stats", "-l", "odd net.txt", "-r", "odd vectors.txt"});
  // Neither warnings nor undefined outputs change the exit status.
  EXPECT_EQ(run.status, 0) << run.err;
  std::string head =
      "'odd net.txt':1:1: warning: output '\\x1b[1mY' is driven by no gate and given by no "
      "vector: it stays undefined\n"
      "'odd net.txt':3:18: warning: the value 'A\\nB' runs over a line end: its closing single "
      "quote is probably missing\n"
      "gatesim: vector 1: output '\\x1b[1mY' is undefined: '\\x1b[1mY' is driven by no gate and "
      "given by no vector\n"
      "gatesim: vector 1: output 'Z' is undefined: gate 1 (not) waits for 'A\\nB'; 'A\\nB' is "
      "given -1 by the vector and driven by no gate\n";
  EXPECT_EQ(run.err.substr(0, head.size()), head);
  EXPECT_NE(run.err.find("\ngatesim: 'odd vectors.txt': 2 vectors, "), std::string::npos)
      << run.err;
}

// ---- The expected file and the vector at the end of the file ----

TEST_F(Messages, TheVectorAtTheEndOfTheFileIsNotComparedWithoutALineOfItsOwn) {
  WriteFile(dir_.File("unended.txt"), "110\n000");  // no final line end: two vectors
  WriteFile(dir_.File("empty.txt"), "");            // one vector, at the end of the file
  WriteFile(dir_.File("none.txt"), "");
  WriteFile(dir_.File("per-line.txt"), "0\n1\n");
  // Gives the vector at the end of the file a line of its own, so it is compared; its 0 is wrong
  // on purpose, as that vector gives 1.
  WriteFile(dir_.File("all-three.txt"), "0\n1\n0\n");
  WriteFile(dir_.File("short.txt"), "0\n");
  struct {
    const char* expected;
    const char* vectors;
    int status;
    const char* err;
  } cases[] = {
      {"per-line.txt", "vectors.txt", 0,
       "gatesim: per-line.txt: 2 vectors compared, 0 mismatched, 1 not compared (the vector at "
       "the end of the file)\n"},
      {"all-three.txt", "vectors.txt", 3,
       "all-three.txt:3: vector 3 (vectors.txt:3:1): output 'Y' expected 0, got 1\n"
       "gatesim: all-three.txt: 3 vectors compared, 1 mismatched\n"},
      {"short.txt", "vectors.txt", 3,
       "short.txt: vector 2 (vectors.txt:2:1): no expected line (got 1)\n"
       "gatesim: short.txt: 2 vectors compared, 1 mismatched, 1 not compared (the vector at the "
       "end of the file)\n"},
      {"per-line.txt", "unended.txt", 0,
       "gatesim: per-line.txt: 2 vectors compared, 0 mismatched\n"},
      {"short.txt", "unended.txt", 3,
       "short.txt: vector 2 (unended.txt:2:1): no expected line (got 1)\n"
       "gatesim: short.txt: 2 vectors compared, 1 mismatched\n"},
      {"none.txt", "empty.txt", 0,
       "gatesim: none.txt: 0 vectors compared, 0 mismatched, 1 not compared (the vector at the "
       "end of the file)\n"},
  };
  // Only the vector that the end of the file adds may go without an expected line. With short.txt
  // and vectors.txt, vector 1 matches, vector 2 has no line and counts as compared and mismatched,
  // and vector 3 is the one not compared. In unended.txt the last vector is an ordinary one, so
  // its missing line is a mismatch.
  for (const auto& c : cases) {
    Outcome run = Gatesim(dir_, {"-q", "-l", "net.txt", "-e", c.expected, "-r", c.vectors});
    EXPECT_EQ(run.status, c.status) << c.expected << " " << c.vectors;
    EXPECT_EQ(run.err, c.err) << c.expected << " " << c.vectors;
  }
  // A later run that passes does not hide the earlier mismatch.
  Outcome both = Gatesim(dir_, {"-q", "-l", "net.txt", "-e", "short.txt", "-r", "vectors.txt", "-e",
                                "per-line.txt", "-r", "vectors.txt"});
  // The second -e replaces the expected file for the second run, but status 3 from the first is
  // kept to the end.
  EXPECT_EQ(both.status, 3) << both.err;
}

// ---- -W on loads and runs ----

TEST_F(Messages, WarningsOnRunsTellShiftedVectorsAndAMissingDescription) {
  // The first line is one character short for the three inputs of net.txt.
  WriteFile(dir_.File("shifted.txt"), "11\n110\n");
  struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"-W", "-l", "net.txt", "-r", "shifted.txt"},
       "shifted.txt:1: warning: 2 characters for 3 inputs: the vectors after it shift\n"},
      {{"-W", "-r", "vectors.txt", "-l", "net.txt", "-r", "vectors.txt"},
       "vectors.txt: warning: run before any description was loaded: the vectors set no inputs "
       "and every output line is empty\n"},
      {{"-l", "net.txt", "-r", "shifted.txt", "-r", "/dev/null"}, ""},  // only with -W
      {{"-W", "-l", "net.txt", "-r", "vectors.txt", "-r", "/dev/null"}, ""},
  };
  // Standard error is compared whole, so an extra warning fails a case too. In the second case the
  // run after the load must add none, and /dev/null must not be warned about.
  for (const auto& c : cases) {
    Outcome run = Gatesim(dir_, c.args);
    EXPECT_EQ(run.status, 0) << c.err;
    EXPECT_EQ(run.err, c.err);
  }
}

// Standard input is a stream, not a file of that name: never quoted.
TEST_F(Messages, WarningsNameStandardInputAsAStream) {
  WriteFile(dir_.File("one.vec"), "1\n");
  // The shell-based helper is needed here to redirect standard input; the local Gatesim leaves it
  // as the test process has it.
  testing::Outcome run = testing::Gatesim(dir_, "-W -q -r -", ">.stdout", "<one.vec");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "standard input: warning: run before any description was loaded: the vectors set no "
            "inputs and every output line is empty\n");
}

TEST_F(Messages, WarningsOnRunsLeaveAFifoToTheRun) {
  // What is read from a FIFO is gone, so a check by -W that read ahead would take the vectors from
  // the run. The writer stays in scope until the run is over.
  testing::FifoWriter writer(dir_.File("pipe"), "110\n");
  Outcome run = Gatesim(dir_, {"-W", "-l", "net.txt", "-r", "pipe"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The second 0 belongs to the vector at the end of the file, which repeats the line before it,
  // as it does with vectors.txt.
  EXPECT_EQ(run.out, "0\n0\n");
  EXPECT_EQ(run.err, "");
}

// A description that declares its inputs outside the gates, with one gate
// reading a name that nothing drives (a typo for M).
TEST_F(Messages, AnUndrivenReadIsReportedWhereTheInputsAreDeclared) {
  WriteFile(dir_.File("typo.txt"),
            "<input id='A'/>\n<input id='B'/>\n<output id='Y'/>\n"
            "<gate type='and'>\n<input id='A'/>\n<input id='B'/>\n<output id='M'/>\n</gate>\n"
            "<gate type='not'>\n<input id='N'/>\n<output id='Y'/>\n</gate>\n");
  // No run follows, so the warning has to come from loading alone.
  Outcome load = Gatesim(dir_, {"-W", "-l", "typo.txt"});
  EXPECT_EQ(load.status, 0);
  EXPECT_EQ(load.err,
            "typo.txt:10:1: warning: signal 'N' is read here but no gate drives it and it is not "
            "declared outside gates: only the vector gives it a value, at the places its input "
            "elements add to the input list\n");
}

// Gate 1 reads M before gate 2 drives it; M is also an input name, so the
// vector's character for M is what gate 1 reads.
TEST_F(Messages, ALaterDriverIsWordedFromWhatTheVectorGives) {
  WriteFile(dir_.File("late.txt"),
            "<output id='Y'/>\n"
            "<gate type='not'><input id='M'/><output id='Y'/></gate>\n"
            "<gate type='and'><input id='A'/><input id='B'/><output id='M'/></gate>\n");
  // The input names come in the order M, A, B, so "011" sets M to 0. The inverter then gives 1;
  // had it read the later gate's result, 1 AND 1, it would give 0. The expected output therefore
  // tells the two apart.
  WriteFile(dir_.File("late.vec"), "011\n");  // M=0 from the vector, though A and B give 1
  Outcome run = Gatesim(dir_, {"-W", "-l", "late.txt", "-o", "late.out", "-r", "late.vec"});
  EXPECT_EQ(run.status, 0);
  // Standard output carries the lines although -o names a file; the second 1 is for the vector at
  // the end of the file.
  EXPECT_EQ(run.out, "1\n1\n");
  EXPECT_EQ(run.err,
            "late.txt:2:18: warning: signal 'M' is driven only by a later gate: this gate reads "
            "the value the vector gives it (every gate input is an input name), and the later "
            "gate's result only where the vector leaves it undefined\n");
}

}  // namespace
}  // namespace gatesim
