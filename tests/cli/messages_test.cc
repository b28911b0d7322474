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

#include "test_support.h"

namespace gatesim {
namespace {

using testing::kExampleDescription;
using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs gatesim in `dir` with `args` passed as they are (no shell, so names
// may hold any byte). Gives up, killing it, after 20 seconds.
Outcome Gatesim(const ScratchDir& dir, const std::vector<std::string>& args) {
  std::string out_path = dir.File(".stdout"), err_path = dir.File(".stderr");
  pid_t child = ::fork();
  if (child == 0) {
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(dir.path().c_str()) != 0) {
      ::_exit(127);
    }
    std::vector<char*> argv{const_cast<char*>(GATESIM_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(GATESIM_BINARY, argv.data());
    ::_exit(127);
  }
  int raw = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (::waitpid(child, &raw, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &raw, 0);
      ADD_FAILURE() << "gatesim did not finish within 20 s";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out_path), ReadFile(err_path)};
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return outcome;
}

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_.File("net.txt"), kExampleDescription);
    WriteFile(dir_.File("Popis site.txt"), kExampleDescription);
    WriteFile(dir_.File("vectors.txt"), "110\n000\n");  // lines 0, 1, and 1 for the final vector
  }
  ScratchDir dir_;
};

// ---- File names and names inside messages ----

TEST_F(Messages, FileNamesAreQuotedAsAShellNeedsThem) {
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
    Outcome load = Gatesim(dir_, {"-l", c.name});
    EXPECT_EQ(load.status, 1);
    EXPECT_EQ(load.err, "gatesim: " + c.shown + ": No such file or directory\n") << c.shown;
    WriteFile(dir_.File(c.name), "110\n");
    Outcome run = Gatesim(dir_, {"-q", "-l", "net.txt", "-o", c.name, "-r", c.name});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "gatesim: " + c.shown + ": Is also the input file; left as it was\n")
        << c.shown;
  }
}

TEST_F(Messages, ExpectedCheckQuotesFilesNamesAndCutsLongLines) {
  WriteFile(dir_.File("exp ected.txt"), "1\n" + std::string(200, '0') + "\n\x1b\n");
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
  EXPECT_EQ(run.err.substr(0, head.size()), head);
  EXPECT_NE(run.err.find("\ngatesim: 'exp ected.txt': "), std::string::npos) << run.err;
}

TEST_F(Messages, WarningsExplanationsAndStatsShowNamesThatCannotBeMisread) {
  WriteFile(dir_.File("odd net.txt"),
            "<output id='\x1b[1mY'/>\n<output id='Z'/>\n"
            "<gate type='not'><input id='A\nB'/><output id='Z'/></gate>\n");
  WriteFile(dir_.File("odd vectors.txt"), "x\n");
  Outcome run = Gatesim(
      dir_, {"-q", "-W", "--explain", "--stats", "-l", "odd net.txt", "-r", "odd vectors.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::string head =
      "'odd net.txt':1:1: warning: output '\\x1b[1mY' is driven by no gate and given by no "
      "vector: it stays undefined\n"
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
  for (const auto& c : cases) {
    Outcome run = Gatesim(dir_, {"-q", "-l", "net.txt", "-e", c.expected, "-r", c.vectors});
    EXPECT_EQ(run.status, c.status) << c.expected << " " << c.vectors;
    EXPECT_EQ(run.err, c.err) << c.expected << " " << c.vectors;
  }
  // A later run that passes does not hide the earlier mismatch.
  Outcome both = Gatesim(dir_, {"-q", "-l", "net.txt", "-e", "short.txt", "-r", "vectors.txt", "-e",
                                "per-line.txt", "-r", "vectors.txt"});
  EXPECT_EQ(both.status, 3) << both.err;
}

}  // namespace
}  // namespace gatesim
