// gatesim as the other end of a pipe, a FIFO and a terminal meets it: "-"
// for standard input and output, a copy that outlives its reader, input that
// arrives slowly, and a progress line that stays out of the output lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/command_runner.h"
#include "test_support.h"

namespace gatesim {
namespace {

using testing::Gatesim;
using testing::Outcome;
using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

class StandardStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_.File("P"), testing::kExampleDescription);
    WriteFile(dir_.File("v.txt"), "110\n");
  }
  ScratchDir dir_;
};

TEST_F(StandardStreams, DashIsStandardInputOrOutputAndDoubleDashEndsOptions) {
  WriteFile(dir_.File("-odd.vec"), "011\n");
  struct {
    const char* args;
    const char* redirect;
    const char* out;
    const char* output_file;  // Vystup.txt afterwards, or nullptr when none is written
  } cases[] = {
      {"-l P -r -", "<v.txt", "0\n0\n", "0\n0\n"},
      {"-l - -r v.txt", "<P", "0\n0\n", "0\n0\n"},
      {"-l P -o - -r v.txt", "", "0\n0\n", nullptr},
      {"-q -l - -o - -r v.txt", "<P", "0\n0\n", nullptr},
      {"-l P -- v.txt -odd.vec", "", "0\n0\n1\n1\n", "1\n1\n"},
  };
  for (const auto& c : cases) {
    std::remove(dir_.File("Vystup.txt").c_str());
    Outcome run = Gatesim(dir_, c.args, ">.stdout", c.redirect);
    EXPECT_EQ(run.status, 0) << c.args << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << c.args;
    if (c.output_file) {
      EXPECT_EQ(ReadFile(dir_.File("Vystup.txt")), c.output_file) << c.args;
    } else {
      EXPECT_FALSE(testing::FileExists(dir_.File("Vystup.txt"))) << c.args;
    }
  }
}

// A stream that fails is named as it is, not quoted as a file's name.
TEST_F(StandardStreams, FailedStreamsAreNamedAsStreams) {
  struct {
    const char* args;
    const char* stdout_redirection;
    const char* redirect;
    const char* err;
  } cases[] = {
      {"-q -l P -r -", ">.stdout", "<.", "gatesim: standard input: Is a directory\n"},
      {"-q -l - -r v.txt", ">.stdout", "<.", "gatesim: standard input: Is a directory\n"},
      {"-q -l P -o - -r v.txt", ">/dev/full", "",
       "gatesim: standard output: No space left on device\n"},
  };
  for (const auto& c : cases) {
    Outcome run = Gatesim(dir_, c.args, c.stdout_redirection, c.redirect);
    EXPECT_EQ(run.status, 1) << c.args;
    EXPECT_EQ(run.err, c.err) << c.args;
  }
}

// A closed standard stream still fails as one, and no file opened later
// takes its place: messages meant for a closed standard error never land in
// the VCD file or the output file.
TEST_F(StandardStreams, ClosedStandardStreamsTakeNoFilesPlace) {
  WriteFile(dir_.File("partial.txt"), "1xx\n");
  const std::string gatesim = "cd '" + dir_.path() + "' && '" GATESIM_BINARY "' ";
  testing::SystemWithin(gatesim + "-q --explain -l P --vcd w.vcd -o o.txt -r partial.txt 2>&-");
  EXPECT_EQ(ReadFile(dir_.File("w.vcd")).find("gatesim:"), std::string::npos);
  EXPECT_EQ(ReadFile(dir_.File("o.txt")), "-1\n-1\n");
  struct {
    const char* args;
    const char* redirect;
    const char* err;
  } cases[] = {
      {"-q -l P -r -", "<&-", "gatesim: standard input: Bad file descriptor\n"},
      {"-l P -r v.txt", ">&-", "gatesim: standard output: Bad file descriptor\n"},
  };
  for (const auto& c : cases) {
    Outcome run = Gatesim(dir_, c.args, "", c.redirect);
    EXPECT_EQ(run.status, 1) << c.args;
    EXPECT_EQ(run.err, c.err) << c.args;
  }
}

// The copy goes as tee makes it: the run, its output file and its check go
// on after the reader of standard output is gone.
TEST_F(StandardStreams, CopyStopsQuietlyWhenItsReaderGoesAway) {
  std::string vectors, expected;
  for (int i = 0; i < 200000; ++i) {
    vectors += i % 2 ? "110\n" : "011\n";
    expected += i % 2 ? "0\n" : "1\n";
  }
  expected += "0\n";  // the vector of the final line end keeps the last value
  WriteFile(dir_.File("big.vec"), vectors);
  WriteFile(dir_.File("exp.txt"), expected);
  WriteFile(dir_.File("o.txt"), "old\n");
  Outcome run =
      Gatesim(dir_, "-l P -o o.txt --vcd w.vcd -e exp.txt -r big.vec", ">.stdout", "| head -c 10");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "1\n0\n1\n0\n1\n");
  EXPECT_EQ(run.err, "gatesim: exp.txt: 200001 vectors compared, 0 mismatched\n");
  EXPECT_EQ(ReadFile(dir_.File("o.txt")), expected);
  EXPECT_NE(ReadFile(dir_.File("w.vcd")).find("#200000\n"), std::string::npos);
}

// Runs gatesim with `args` in `dir`, its standard output a pipe whose
// reader is gone before it starts and its standard error the file "err";
// returns its exit status, or -1 when it did not end within 20 s (times
// kSlowBuild; it is then ended).
int RunIntoClosedPipe(const ScratchDir& dir, std::vector<const char*> args) {
  int ends[2];
  if (::pipe(ends) != 0) return -1;
  ::close(ends[0]);
  args.insert(args.begin(), "gatesim");
  args.push_back(nullptr);
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::dup2(ends[1], STDOUT_FILENO);
    int err = ::open(dir.File("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(err, STDERR_FILENO);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    ::execv(GATESIM_BINARY, const_cast<char* const*>(args.data()));
    ::_exit(127);
  }
  ::close(ends[1]);
  int status = 0;
  const auto deadline = testing::DeadlineIn(20);
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A reader that is gone before anything is written: what the runs copied
// meets the closed pipe only when the command writes its buffer out.
TEST_F(StandardStreams, CopyStopsQuietlyWhenItsReaderIsGoneBeforeTheFirstLine) {
  EXPECT_EQ(RunIntoClosedPipe(dir_, {"-l", "P", "-r", "v.txt", "-r", "v.txt"}), 0);
  EXPECT_EQ(ReadFile(dir_.File("err")), "");
  EXPECT_EQ(ReadFile(dir_.File("Vystup.txt")), "0\n0\n");
}

// A dump is not a copy: when nobody takes it, the command fails.
TEST_F(StandardStreams, DumpIntoAReaderThatIsGoneIsAnError) {
  for (std::vector<const char*> args :
       {std::vector<const char*>{"-l", "P", "-d"}, {"-l", "P", "-r", "v.txt", "-d"}}) {
    EXPECT_EQ(RunIntoClosedPipe(dir_, args), 1) << args.size();
    EXPECT_EQ(ReadFile(dir_.File("err")), "gatesim: standard output: Broken pipe\n") << args.size();
  }
}

// A run into "-" writes standard output without closing it: the actions
// after it still reach it.
TEST_F(StandardStreams, ActionsAfterARunIntoStandardOutputStillWriteThere) {
  Outcome run = Gatesim(dir_, "-q -l P -o - -r v.txt -r v.txt -d");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("0\n0\n0\n0\n{")) << run.out;
  EXPECT_TRUE(run.out.ends_with("}\n")) << run.out;
}

// A FIFO whose writer pauses after the first vector: its line must come out
// while the writer still waits, not when the input ends.
TEST_F(StandardStreams, SlowInputGivesEachLineAsItsVectorArrives) {
  // A run that drops the FIFO must fail this test, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  for (const char* observe : {"", "--vcd w.vcd"}) {  // the compiled and the literal path
    const std::string fifo = dir_.File("slow.vec");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::mutex mutex;
    std::condition_variable wake;
    bool first_line_seen = false;
    std::thread writer([&] {
      int fd = ::open(fifo.c_str(), O_WRONLY);  // the run opens the FIFO, or the test fails
      if (fd < 0) return;
      ASSERT_EQ(::write(fd, "110\n", 4), 4);
      std::unique_lock<std::mutex> lock(mutex);
      wake.wait_until(lock, testing::DeadlineIn(30), [&] { return first_line_seen; });
      ASSERT_EQ(::write(fd, "011\n", 4), 4);
      ::close(fd);
    });
    std::string command = "cd '" + dir_.path() + "' && timeout -k 5 " +
                          std::to_string(30 * testing::kSlowBuild) +
                          " '" GATESIM_BINARY "' -l P -o - " + observe + " -r slow.vec";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    // The writer holds the second vector back until the first line came or
    // five seconds (times kSlowBuild) passed.
    pollfd ready{::fileno(pipe), POLLIN, 0};
    const bool line_came = ::poll(&ready, 1, 5000 * testing::kSlowBuild) == 1;
    char first[3] = {};
    if (line_came) {
      EXPECT_EQ(::read(::fileno(pipe), first, 2), 2);
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      first_line_seen = true;
    }
    wake.notify_one();
    EXPECT_TRUE(line_came) << observe << ": no line while the writer waits";
    EXPECT_STREQ(first, line_came ? "0\n" : "") << observe;
    std::string rest;
    char buffer[64];
    for (ssize_t got; (got = ::read(::fileno(pipe), buffer, sizeof buffer)) > 0;) {
      rest.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(::pclose(pipe), 0) << observe;
    writer.join();
    EXPECT_EQ(rest, line_came ? "1\n1\n" : "0\n1\n1\n") << observe;
    std::remove(fifo.c_str());
  }
}

// A run long enough for the progress line, with both streams on one
// terminal: every output line must arrive whole, with no progress glued to
// it.
TEST_F(StandardStreams, ProgressNeverMixesWithOutputLinesOnOneTerminal) {
  // A chain of 1000 inverters listed from its end: its signals, the output
  // included, are input names given "x" by every vector, so each vector
  // takes 1000 passes.
  std::string description = "<output id='s1000'/><input id='s1000'/>\n";
  for (int k = 999; k >= 0; --k) {
    description += "<gate type='not'><input id='s" + std::to_string(k) + "'/><output id='s" +
                   std::to_string(k + 1) + "'/></gate>\n";
  }
  WriteFile(dir_.File("chain.txt"), description);
  // About three seconds of work, well past the second of quiet that comes
  // before a progress line; the sanitizers make each vector far slower.
#ifdef __SANITIZE_ADDRESS__
  constexpr int kVectors = 100;
#else
  constexpr int kVectors = 900;
#endif
  std::string vectors;
  for (int i = 0; i < kVectors; ++i) vectors += std::string(1000, 'x') + "0\n";
  WriteFile(dir_.File("chain.vec"), vectors);

  int terminal = -1;
  pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::chdir(dir_.path().c_str()) != 0) ::_exit(126);
    ::execl(GATESIM_BINARY, "gatesim", "-l", "chain.txt", "-o", "/dev/null", "-r", "chain.vec",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string screen;
  const auto deadline = testing::DeadlineIn(60);
  for (;;) {
    pollfd ready{terminal, POLLIN, 0};
    if (::poll(&ready, 1, 1000) < 0 || std::chrono::steady_clock::now() > deadline) break;
    char buffer[4096];
    ssize_t got = ::read(terminal, buffer, sizeof buffer);
    if (got <= 0 && (ready.revents & (POLLHUP | POLLERR))) break;
    if (got > 0) screen.append(buffer, static_cast<std::size_t>(got));
  }
  int status = 0;
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  ::close(terminal);
  std::string expected;
  for (int i = 0; i < kVectors; ++i) expected += "0\r\n";
  expected += "-1\r\n";  // the final line end: every input -1
  EXPECT_EQ(screen, expected) << "progress or partial lines on the terminal";
}

}  // namespace
}  // namespace gatesim
