// The command line of `gatesim`: an ordered list of actions, each doing what
// the window's matching button does, checked as a whole before any runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace gatesim {

struct Action {
  enum class Kind { kLoad, kOutput, kExpect, kVcd, kRun, kDump };
  Kind kind;
  std::string file;  // empty for kDump; empty for kExpect or kVcd turns that off
};

struct CommandLine {
  bool quiet = false;
  bool warnings = false;  // lint every description that is loaded
  bool explain = false;   // tell why outputs stay undefined
  bool stats = false;     // a summary of every run on standard error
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
