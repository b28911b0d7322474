// Runs the built `gatesim` through the shell, inside a scratch folder, and
// collects its exit status and both output streams. Every run is bounded: a
// run that hangs is ended after a minute (kSlowBuild minutes under the
// sanitizers) and shows as status -1.
#pragma once

#include <string>

#include "test_support.h"

namespace gatesim::testing {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// `args` are shell words. `stdout_redirection` says where standard output
// goes (such as ">/dev/full" or ">>v.txt"; it then reads back empty);
// `redirect` is added to the command as it stands ("<in.vec", "3>>v.txt",
// or a pipe such as "| head -c 1").
Outcome Gatesim(const ScratchDir& dir, const std::string& args,
                const std::string& stdout_redirection = ">.stdout",
                const std::string& redirect = "");

// Reads what a program writes to a pseudo-terminal through its controller
// end `fd`, appending it to `screen`; false when nothing came within
// `milliseconds` or the terminal is closed.
bool ReadTerminal(int fd, std::string& screen, int milliseconds);

}  // namespace gatesim::testing
