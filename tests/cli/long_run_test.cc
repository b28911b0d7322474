// Runs that last: the progress line on a terminal for every kind of run,
// and what Ctrl-C or SIGTERM leaves.
//
// Interrupting a run that waits for more vectors from a pipe the test holds
// open: the output file and the VCD file hold exactly what a run of the
// vectors that came gives (whole lines, whole time steps), a line on
// standard error says so, nothing after the run is carried out (its check,
// later runs), and the command ends by the signal it got.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include "cli/command_runner.h"
#include "test_support.h"

namespace gatesim {
namespace {

using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

constexpr int kVectors = 20000;

std::string Vectors() {
  static const char* const kLines[] = {"000\n", "010\n", "100\n", "110\n"};
  std::string text;
  for (int v = 0; v < kVectors; ++v) text += kLines[(v * 7 + v / 5) % 4];
  return text;
}

// Waits up to `seconds` (times kSlowBuild) for `done`; false when it never
// came.
template <typename Done>
bool WaitFor(Done done, int seconds) {
  const auto deadline = testing::DeadlineIn(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(LongRun, InterruptLeavesTheLinesAndStepsComputedAndEndsByTheSignal) {
  struct {
    int signal;
    const char* waveform;  // the --vcd file, or nullptr
  } cases[] = {{SIGINT, nullptr}, {SIGTERM, nullptr}, {SIGINT, "w.vcd"}, {SIGTERM, "w.vcd"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.waveform ? " with --vcd" : ""));
    ScratchDir dir;
    WriteFile(dir.File("P"), testing::kExampleDescription);
    const std::string vectors = Vectors();
    // The same vectors as a file without its final line end: exactly these
    // vectors, nothing for the end of the file.
    WriteFile(dir.File("whole.vec"), vectors.substr(0, vectors.size() - 1));
    testing::Outcome whole =
        testing::Gatesim(dir, std::string("-q -l P -o whole.txt") +
                                  (c.waveform ? " --vcd whole.vcd" : "") + " -r whole.vec");
    ASSERT_EQ(whole.status, 0) << whole.err;

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::dup2(ends[0], STDIN_FILENO);
      ::close(ends[0]);
      ::close(ends[1]);
      const int err = ::open(dir.File("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(err, STDERR_FILENO);
      if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
      // The check and the later run must not happen.
      std::vector<const char*> args = {"gatesim", "-q", "-l", "P", "-o", "o.txt"};
      if (c.waveform) args.insert(args.end(), {"--vcd", c.waveform});
      args.insert(args.end(), {"-e", "whole.txt", "-r", "-", "-o", "later.txt", "-r", "whole.vec"});
      args.push_back(nullptr);
      ::execv(GATESIM_BINARY, const_cast<char* const*>(args.data()));
      ::_exit(127);
    }
    ::close(ends[0]);
    // Every vector whole, then the pipe stays open: the run waits for more.
    ASSERT_EQ(::write(ends[1], vectors.data(), vectors.size()),
              static_cast<ssize_t>(vectors.size()));
    const bool lines_came = WaitFor(
        [&] { return std::ranges::count(ReadFile(dir.File("o.txt")), '\n') == kVectors; }, 20);
    ::kill(child, c.signal);
    int status = 0;
    const bool ended = WaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 20);
    if (!ended) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
    }
    ::close(ends[1]);
    ASSERT_TRUE(lines_came) << "the lines of the vectors written never reached o.txt";
    ASSERT_TRUE(ended) << "gatesim did not end within 20 s of the signal";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "status " << status;
    EXPECT_EQ(ReadFile(dir.File("err")), "gatesim: interrupted\n");
    EXPECT_TRUE(ReadFile(dir.File("o.txt")) == ReadFile(dir.File("whole.txt")));
    EXPECT_FALSE(testing::FileExists(dir.File("later.txt")));
    if (c.waveform) {
      EXPECT_TRUE(ReadFile(dir.File(c.waveform)) == ReadFile(dir.File("whole.vcd")))
          << "the waveform is not that of the vectors run";
    }
  }
}

// A signal that was ignored when gatesim started (a command a script runs in
// the background gets SIGINT ignored, and a user may ignore either) stays
// ignored during a run: the run waiting on a pipe goes on when it comes and
// ends normally with every line.
TEST(LongRun, SignalIgnoredAtTheStartStaysIgnored) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    ScratchDir dir;
    WriteFile(dir.File("P"), testing::kExampleDescription);
    WriteFile(dir.File("whole.vec"), "000\n010\n100\n110");
    ASSERT_EQ(testing::Gatesim(dir, "-q -l P -o whole.txt -r whole.vec").status, 0);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(signal, SIG_IGN);  // kept across exec
      ::dup2(ends[0], STDIN_FILENO);
      ::close(ends[0]);
      ::close(ends[1]);
      const int err = ::open(dir.File("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(err, STDERR_FILENO);
      if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
      const char* args[] = {"gatesim", "-q", "-l", "P", "-o", "o.txt", "-r", "-", nullptr};
      ::execv(GATESIM_BINARY, const_cast<char* const*>(args));
      ::_exit(127);
    }
    ::close(ends[0]);
    // The first lines are out and the run waits for more: its guard is in
    // place when the signal comes.
    ASSERT_EQ(::write(ends[1], "000\n010\n", 8), 8);
    const bool running =
        WaitFor([&] { return std::ranges::count(ReadFile(dir.File("o.txt")), '\n') == 2; }, 20);
    ::kill(child, signal);
    EXPECT_EQ(::write(ends[1], "100\n110", 7), 7);
    ::close(ends[1]);
    int status = 0;
    const bool ended = WaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 20);
    if (!ended) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(running) << "the first lines never reached o.txt";
    ASSERT_TRUE(ended) << "gatesim did not end after its input";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(ReadFile(dir.File("err")), "");
    EXPECT_EQ(ReadFile(dir.File("o.txt")), ReadFile(dir.File("whole.txt")));
  }
}

// Vectors that arrive one by one, 50 ms apart, on standard input, with
// standard error a terminal: the progress line comes once the run has lasted
// about a second, on the observed path (--vcd) and on the compiled engine
// alike, and is cleared when the run ends.
TEST(LongRun, SlowVectorsShowProgressOnEveryPath) {
  for (const char* waveform : {"w.vcd", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(waveform ? "with --vcd" : "without --vcd");
    ScratchDir dir;
    WriteFile(dir.File("P"), testing::kExampleDescription);
    int terminal = -1, terminal_end = -1, ends[2];
    ASSERT_EQ(::openpty(&terminal, &terminal_end, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(::pipe(ends), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::dup2(ends[0], STDIN_FILENO);
      ::dup2(terminal_end, STDERR_FILENO);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::close(ends[0]);
      ::close(ends[1]);
      ::close(terminal);
      ::close(terminal_end);
      if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
      std::vector<const char*> args = {"gatesim", "-q", "-l", "P", "-o", "o.txt"};
      if (waveform) args.insert(args.end(), {"--vcd", waveform});
      args.insert(args.end(), {"-r", "-", nullptr});
      ::execv(GATESIM_BINARY, const_cast<char* const*>(args.data()));
      ::_exit(127);
    }
    ::close(ends[0]);
    ::close(terminal_end);
    std::string screen;
    auto read_screen = [&](int milliseconds) {
      return testing::ReadTerminal(terminal, screen, milliseconds);
    };
    int written = 0;
    const auto deadline = testing::DeadlineIn(10);
    while (screen.find("vectors/s") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      ASSERT_EQ(::write(ends[1], "110\n", 4), 4);
      ++written;
      read_screen(50);
    }
    ::close(ends[1]);  // the run ends
    int status = 0;
    const bool ended = WaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 20);
    if (!ended) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
    }
    while (read_screen(0)) {
    }
    ::close(terminal);
    ASSERT_TRUE(ended) << "gatesim did not end within 20 s of its input";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_NE(screen.find("vectors/s"), std::string::npos)
        << "no progress line after " << written << " vectors in 10 s: " << screen;
    EXPECT_TRUE(screen.ends_with("\r\033[K")) << "the progress line stays: " << screen;
  }
}

// A test of many random rows, with -q and both standard streams on one
// terminal: nothing else is printed there, so the progress line shows the
// rows done of all rows; Ctrl-C ends it by the signal and says so.
TEST(LongRun, ATestShowsItsRowsOfAllAndStopsAtCtrlC) {
  ScratchDir dir;
  WriteFile(dir.File("P"), testing::kExampleDescription);
  int terminal = -1, terminal_end = -1;
  ASSERT_EQ(::openpty(&terminal, &terminal_end, nullptr, nullptr, nullptr), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(terminal_end, STDOUT_FILENO);
    ::dup2(terminal_end, STDERR_FILENO);
    ::close(terminal);
    ::close(terminal_end);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    const char* args[] = {
        "gatesim", "-q", "-l", "P", "--reference", "P", "--test-random", "18446744073709551615",
        nullptr};
    ::execv(GATESIM_BINARY, const_cast<char* const*>(args));
    ::_exit(127);
  }
  ::close(terminal_end);
  std::string screen;
  const bool shown = WaitFor(
      [&] {
        testing::ReadTerminal(terminal, screen, 50);
        return screen.find(" of 18446744073709551615 rows (") != std::string::npos &&
               screen.find("rows/s") != std::string::npos;
      },
      60);
  ::kill(child, SIGINT);
  int status = 0;
  const bool ended = WaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 20);
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  while (testing::ReadTerminal(terminal, screen, 0)) {
  }
  ::close(terminal);
  EXPECT_TRUE(shown) << "no progress line with the rows of all: " << screen;
  ASSERT_TRUE(ended) << "gatesim did not end within 20 s of Ctrl-C";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
  EXPECT_NE(screen.find("gatesim: interrupted"), std::string::npos) << screen;
}

}  // namespace
}  // namespace gatesim
