// The files one command reads and writes, by role, and the rule that keeps
// a command from destroying its own input: no run writes a file that an
// earlier load, the run's vector file or the expected file in force reads,
// and no two of the files a run writes (output, waveform, the copy on
// standard output) are one file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "io/file_error.h"
#include "io/file_identity.h"

namespace gatesim {

struct RoleFile {
  std::string role;  // "output file", "vector file", ...
  std::string name;  // as given, or "standard input"/"standard output"
  FileIdentity identity;
  bool is_stream = false;  // standard input or output, shown unquoted
};

// The first clash, as "NAME: Is both the ROLE and the ROLE; left as it
// was", naming the written file; nullopt when there is none.
std::optional<FileError> FindRoleClash(const std::vector<RoleFile>& written,
                                       const std::vector<RoleFile>& read);

}  // namespace gatesim
