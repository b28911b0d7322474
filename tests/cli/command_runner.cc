/*
 * Builds one shell line per run, which leaves gatesim's results in .stdout, .stderr and .status in
 * the scratch folder, and reads and removes these before returning.
 */
#include "cli/command_runner.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace gatesim::testing {

Outcome Gatesim(const ScratchDir& dir, const std::string& args,
                const std::string& stdout_redirection, const std::string& redirect) {
  // The status of gatesim itself, also when its output goes on into a pipe.
  const bool pipe = redirect.find('|') != std::string::npos;
  // With "| cat" this ends in "echo $? >.status; } | cat >.stdout": inside the braces $? is
  // gatesim's, while after the pipe it would be cat's.
  const std::string command = "cd '" + dir.path() + "' && { '" GATESIM_BINARY "' " + args + " " +
                              (pipe ? "" : redirect) + " 2>.stderr; echo $? >.status; } " +
                              (pipe ? redirect + " " : "") + stdout_redirection;
  SystemWithin(command, 60);
  std::string status = ReadFile(dir.File(".status"));
  Outcome outcome{status.empty() ? -1 : std::atoi(status.c_str()), ReadFile(dir.File(".stdout")),
                  ReadFile(dir.File(".stderr"))};
  // A later run must not read these: one killed before its echo leaves no .status and so shows as
  // -1.
  for (const char* scratch : {".stdout", ".stderr", ".status"}) {
    std::remove(dir.File(scratch).c_str());
  }
  return outcome;
}

bool ReadTerminal(int fd, std::string& screen, int milliseconds) {
  pollfd ready{fd, POLLIN, 0};
  // A hangup also counts as ready; read then gives 0 or -1, hence false.
  if (::poll(&ready, 1, milliseconds) != 1) return false;
  char buffer[4096];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got > 0) screen.append(buffer, static_cast<std::size_t>(got));
  return got > 0;
}

}  // namespace gatesim::testing
