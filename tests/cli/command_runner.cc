#include "cli/command_runner.h"

#include <cstdio>
#include <cstdlib>

namespace gatesim::testing {

Outcome Gatesim(const ScratchDir& dir, const std::string& args,
                const std::string& stdout_redirection, const std::string& redirect) {
  // The status of gatesim itself, also when its output goes on into a pipe.
  const bool pipe = redirect.find('|') != std::string::npos;
  const std::string command = "cd '" + dir.path() + "' && { '" GATESIM_BINARY "' " + args + " " +
                              (pipe ? "" : redirect) + " 2>.stderr; echo $? >.status; } " +
                              (pipe ? redirect + " " : "") + stdout_redirection;
  SystemWithin(command, 60);
  std::string status = ReadFile(dir.File(".status"));
  Outcome outcome{status.empty() ? -1 : std::atoi(status.c_str()), ReadFile(dir.File(".stdout")),
                  ReadFile(dir.File(".stderr"))};
  for (const char* scratch : {".stdout", ".stderr", ".status"}) {
    std::remove(dir.File(scratch).c_str());
  }
  return outcome;
}

}  // namespace gatesim::testing
