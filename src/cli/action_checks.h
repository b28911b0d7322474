// What makes a command line meaningless even though every option parsed: a
// value that is not one (parsed here, once, into the actions' typed
// fields), a setting that applies to no action after it, a test without
// its reference, standard input read twice, a report of no test. Each
// problem is one usage message; "" when there is none.
#pragma once

#include <string>
#include <vector>

#include "cli/command_line.h"

namespace gatesim {

std::string CheckActions(std::vector<Action>& actions);

// The report is written once, after the last action, so it may stand
// anywhere on the command line.
std::string CheckReport(const CommandLine& command, bool report_given, bool format_given);

}  // namespace gatesim
