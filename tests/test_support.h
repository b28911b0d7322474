// Helpers shared by the tests: a scratch folder that removes itself, file
// reading and writing, and a one-line rendering of the tables that makes a
// whole-table comparison readable when it fails.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "network/network_tables.h"

namespace gatesim::testing {

// How many times longer the same work may take in this build than in the
// optimised one: the sanitizers make gatesim 10 to 20 times slower. Every
// bound a test puts on wall-clock time (a wait for a process, a line, a
// file) is multiplied by it, so that it holds on a busy machine under the
// sanitizers too.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSlowBuild = 10;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr int kSlowBuild = 10;
#else
inline constexpr int kSlowBuild = 1;
#endif
#else
inline constexpr int kSlowBuild = 1;
#endif

// The moment `seconds` of the optimised build from now, in this build.
inline std::chrono::steady_clock::time_point DeadlineIn(int seconds) {
  return std::chrono::steady_clock::now() + std::chrono::seconds(seconds * kSlowBuild);
}

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// Makes a FIFO at `path` and, on a thread, waits for a reader, writes `bytes`
// and closes it: the reader sees the bytes and then the end of the file. The
// writer gives up after a few seconds if no reader comes, and removes the
// FIFO so that no later reader waits for it.
class FifoWriter {
 public:
  FifoWriter(const std::string& path, std::string bytes);
  ~FifoWriter();
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;

 private:
  std::thread thread_;
};

// Runs `command` with /bin/sh as std::system() does, but ends it (and every
// process it started) after `seconds` (times kSlowBuild): the result is then
// the status of a command that exited with 124, and a line on standard
// error names the command that did not finish.
int SystemWithin(const std::string& command, int seconds = 20);

// "S{A=-1 B=0} I[A B] O[Y] G[{A:in typ:and}]"; a name in quotes when it
// holds blanks or unusual bytes.
std::string Describe(const NetworkTables& tables);

// Tables loaded from description text.
NetworkTables Load(const std::string& text);

// The example network: Y = not(and(A, B)) through M; inputs A, B, M.
inline const char* const kExampleDescription =
    "<output id='Y'/>\n"
    "<gate type='and'>\n"
    "<input id='A'/>\n"
    "<input id='B'/>\n"
    "<output id='M'/>\n"
    "</gate>\n"
    "<gate type='not'>\n"
    "<input id='M'/>\n"
    "<output id='Y'/>\n"
    "</gate>\n";

}  // namespace gatesim::testing
