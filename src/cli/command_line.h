// The command line of `gatesim`: an ordered list of actions, each doing what
// the window's matching button does, checked as a whole before any runs.
// The actions and their values are those of the action table
// (action_table.h); a parsed command's values are already checked and
// parsed into the actions' typed fields.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/action_table.h"

namespace gatesim {

struct CommandLine {
  bool quiet = false;
  bool warnings = false;                // lint every description that is loaded
  bool explain = false;                 // tell why outputs stay undefined
  bool stats = false;                   // a summary of every run on standard error
  std::string report;                   // where the tests' report goes; empty: none
  std::string report_format = "junit";  // or "json"
  std::vector<Action> actions;
};

// Either the actions to carry out, or what to print and the exit status
// (help, version, or a usage error with exit status 2).
struct ParseOutcome {
  std::optional<CommandLine> command;
  std::string message;
  bool message_is_error = false;
  int exit_status = 0;
};

ParseOutcome ParseCommandLine(int argc, const char* const* argv);

}  // namespace gatesim
