// The files one command reads and writes, by role, and the rule that keeps
// a command from destroying its own input: no run, no vector write
// (--random-vectors, --exhaustive-vectors) and no dump writes a file that it or an
// earlier action reads (a description, an imported circuit, a run's vector
// file or expected file, a test table), and no two of the files a run writes (output,
// waveform, the copy on standard output) are one file. The actions are
// walked in order before any of them runs, so a refused command has written
// nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "io/file_error.h"
#include "io/file_identity.h"

namespace gatesim {

// What "-" and the copy of the output lines lead to.
struct CommandStreams {
  FileIdentity input;   // standard input
  FileIdentity output;  // standard output
  bool copy = true;     // the runs copy their lines to standard output (no --quiet)
  FileIdentity error;   // standard error, which the report must not write over
};

// The first clash, as "NAME: Is both the ROLE and the ROLE; left as it
// was", naming the written file first; a role read by an earlier run says so
// ("the vector file of an earlier run"). nullopt when there is none.
// `report`, when not empty, is written after the last action: it may be
// none of the files the actions read or write.
std::optional<FileError> FindRoleClash(const std::vector<Action>& actions,
                                       const CommandStreams& streams,
                                       const std::string& report = {});

}  // namespace gatesim
