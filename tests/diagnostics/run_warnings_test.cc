/*
 * Checks the text that WarnBeforeRun hands to its callback for a vector file, a number of inputs
 * and a flag telling whether a description was loaded. The table of cases writes small files into
 * a scratch folder and compares the whole output, so a missing or extra warning fails as well as a
 * wrong one. The later tests cover a run without a description, and paths that are no regular
 * file, where silence is expected and a FIFO must not make the check wait.
 */
#include "diagnostics/run_warnings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "test_support.h"

namespace gatesim {
namespace {

using testing::ScratchDir;
using testing::WriteFile;

// Every warning ends in a line feed here, so several can be compared as one text, and an empty
// result means that the callback was not called at all.
std::string Warnings(const std::string& path, std::size_t input_count, bool loaded = true) {
  std::string lines;
  WarnBeforeRun(path, loaded, input_count,
                [&lines](const std::string& line) { lines += line + "\n"; });
  return lines;
}

// The warnings as if the file had been named without its folder.
std::string WithoutFolder(std::string text, const ScratchDir& dir) {
  // The expected texts start at "v.txt", so the folder's closing slash has to be part of what is
  // removed. An empty folder would make the loop below endless, as find then gives 0 each time.
  const std::string folder = dir.File("");
  for (std::size_t at; (at = text.find(folder)) != std::string::npos;)
    text.erase(at, folder.size());
  return text;
}

struct LengthCase {
  const char* name;
  const char* vectors;
  std::size_t inputs;
  const char* warnings;
};

TEST(RunWarnings, TellTheFirstLineOfAnotherLengthAndHowManyMoreThereAre) {
  const LengthCase cases[] = {
      {"every line fits", "11\n00\n", 2, ""},
      {"CR LF is one line end", "11\r\n00\r\n", 2, ""},
      {"no final line end", "11\n00", 2, ""},
      {"empty file", "", 2, ""},
      {"one too many", "110\n00\n", 2,
       "v.txt:1: warning: 3 characters for 2 inputs: the vectors after it shift\n"},
      {"empty line", "11\n\n00\n", 2,
       "v.txt:2: warning: 0 characters for 2 inputs: the vectors after it shift\n"},
      {"a lone CR is a character", "1\r\n11\r0\n", 1,
       "v.txt:2: warning: 4 characters for 1 input: the vectors after it shift\n"},
      {"more lines of another length", "11\n1\n0\n111\n00\n", 2,
       "v.txt:2: warning: 1 character for 2 inputs: the vectors after it shift\n"
       "v.txt: warning: 2 more lines with another length than 2 inputs\n"},
      {"last line short", "11\n0", 2,
       "v.txt:2: warning: 1 character for 2 inputs: the inputs it lacks are undefined\n"},
      {"last line long", "11\n0000", 2,
       "v.txt:2: warning: 4 characters for 2 inputs: the characters after the first 2 do not "
       "belong to its vector\n"},
      // Named once; its bytes do not count again in the length of line 1.
      {"byte order mark",
       "\xEF\xBB\xBF"
       "110\n000\n",
       3,
       "v.txt:1: warning: the file starts with a UTF-8 byte order mark: its 3 bytes are read as 3 "
       "vector characters (undefined inputs), which shifts every vector\n"},
      {"byte order mark and a short line",
       "\xEF\xBB\xBF"
       "11\n000\n",
       3,
       "v.txt:1: warning: the file starts with a UTF-8 byte order mark: its 3 bytes are read as 3 "
       "vector characters (undefined inputs), which shifts every vector\n"
       "v.txt:1: warning: 2 characters for 3 inputs: the vectors after it shift\n"},
      {"the mark counts only at the start", "1\n\xEF\xBB\xBF\n", 1,
       "v.txt:2: warning: 3 characters for 1 input: the vectors after it shift\n"},
      {"no inputs", "\n1\n", 0,
       "v.txt:2: warning: 1 character for 0 inputs: the vectors after it shift\n"},
  };
  ScratchDir dir;
  for (const LengthCase& c : cases) {
    WriteFile(dir.File("v.txt"), c.vectors);
    EXPECT_EQ(WithoutFolder(Warnings(dir.File("v.txt"), c.inputs), dir), c.warnings) << c.name;
  }
}

// The 3 characters do not fit 0 inputs either, but no length warning may follow. The path holds a
// space and is expected in quotes.
TEST(RunWarnings, RunBeforeAnyDescriptionIsTheOnlyWarning) {
  ScratchDir dir;
  WriteFile(dir.File("my vectors.txt"), "110\n");
  EXPECT_EQ(Warnings(dir.File("my vectors.txt"), 0, false),
            "'" + dir.File("my vectors.txt") +
                "': warning: run before any description was loaded: the vectors set no inputs "
                "and every output line is empty\n");
}

TEST(RunWarnings, OnlyRegularFilesAreReadAhead) {
  ScratchDir dir;
  EXPECT_EQ(Warnings(dir.File("missing.txt"), 2), "") << "the run reports it";
  EXPECT_EQ(Warnings(dir.path(), 2), "");
  EXPECT_EQ(Warnings("/dev/null", 2), "");
  // A FIFO read here would leave nothing for the run (and would wait for a
  // writer): it must not even be opened.
  std::string fifo = dir.File("pipe");
  // Without the FIFO the path would merely be a missing file, and the check below would pass
  // without testing anything.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A separate thread, because opening a FIFO for reading can block for good; the wait below turns
  // that into a failure after 5 seconds.
  auto checked = std::async(std::launch::async, [&] { return Warnings(fifo, 2); });
  if (checked.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    ADD_FAILURE() << "the FIFO was opened";
    // O_NONBLOCK makes this open fail at once if no reader is left, instead of waiting for one.
    int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // lets the reader see its end
    if (writer >= 0) ::close(writer);
  }
  // get waits for the thread without a limit, so a blocked reader has to be released first.
  EXPECT_EQ(checked.get(), "");
}

}  // namespace
}  // namespace gatesim
