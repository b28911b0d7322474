#include "cli/command_runner.h"

#include <cstdio>
#include <cstdlib>

namespace gatesim::testing {

Outcome Gatesim(const ScratchDir& dir, const std::string& args,
                const std::string& stdout_redirection, const std::string& redirect) {
  // The status of gatesim itself, also when its output goes on into a pipe.
  std::string command = "cd '" + dir.path() + "' && { timeout -k 5 60 '" GATESIM_BINARY "' " +
                        args + " " + redirect + " 2>.stderr; echo $? >.status; } " +
                        stdout_redirection;
  if (redirect.find('|') != std::string::npos) {
    command = "cd '" + dir.path() + "' && { timeout -k 5 60 '" GATESIM_BINARY "' " + args +
              " 2>.stderr; echo $? >.status; } " + redirect + " " + stdout_redirection;
  }
  std::system(command.c_str());
  std::string status = ReadFile(dir.File(".status"));
  Outcome outcome{status.empty() ? -1 : std::atoi(status.c_str()), ReadFile(dir.File(".stdout")),
                  ReadFile(dir.File(".stderr"))};
  for (const char* scratch : {".stdout", ".stderr", ".status"}) {
    std::remove(dir.File(scratch).c_str());
  }
  return outcome;
}

}  // namespace gatesim::testing
