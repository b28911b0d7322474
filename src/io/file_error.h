// A file that could not be opened, read or written, as a value the caller
// shows: the library never prints and never throws for bad input.
#pragma once

#include <optional>
#include <string>

namespace gatesim {

struct FileError {
  std::string path;
  std::string reason;  // the system's reason, e.g. "No such file or directory"

  // "PATH: REASON", with an empty path shown as ''.
  std::string Message() const;
};

// nullopt on success.
using FileStatus = std::optional<FileError>;

// Builds the error for `path` from an errno value.
FileError ErrorFromErrno(const std::string& path, int error_number);

}  // namespace gatesim
