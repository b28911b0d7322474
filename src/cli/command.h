// Carries out the actions of a parsed command line on one set of tables and
// reports the outcome as an exit status: 0 when every action was carried out,
// 1 when a file could not be opened, read or written (a one-line message on
// `err` names the file and the reason; later actions are not run).
#pragma once

#include <cstdio>

#include "cli/command_line.h"
#include "network/network_tables.h"

namespace gatesim {

// `out` receives the copy of output lines and the dumps; it is flushed after
// every line when `flush_each_line` is set, and always before a message on
// `err` and before returning. `show_progress` allows the progress line of
// long runs on `err` (for a terminal only).
int RunCommand(const CommandLine& command, NetworkTables& tables, std::FILE* out, std::FILE* err,
               bool flush_each_line, bool show_progress = false);

// Parses argv, runs it on fresh tables with the process's standard streams,
// and returns the exit status.
int GatesimMain(int argc, const char* const* argv);

}  // namespace gatesim
