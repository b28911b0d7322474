// Helpers shared by the tests: a scratch folder that removes itself, file
// reading and writing, and a one-line rendering of the tables that makes a
// whole-table comparison readable when it fails.
#pragma once

#include <string>
#include <thread>

#include "network/network_tables.h"

namespace gatesim::testing {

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
// process it started) after `seconds`: the result is then the status of a
// command that exited with 124, and a line on standard error names the
// command that did not finish.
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
