// A file that could not be opened, read or written, as a value the caller
// shows: the library never prints and never throws for bad input.
#pragma once

#include <optional>
#include <string>

namespace gatesim {

struct FileError {
  std::string path;
  std::string reason;  // the system's reason, e.g. "No such file or directory"
  // Set when `path` names a stream rather than a file ("standard output").
  bool names_stream = false;

  // "PATH: REASON", with a file's path quoted as a shell needs it typed
  // (QuoteFileName: '' for the empty name, 'a b' for one with a blank); a
  // stream's name as it stands.
  std::string Message() const;
};

// nullopt on success.
using FileStatus = std::optional<FileError>;

// Builds the error for `path` from an errno value.
FileError ErrorFromErrno(const std::string& path, int error_number);

// The same for a stream such as "standard output".
FileError StreamErrorFromErrno(const std::string& stream, int error_number);

}  // namespace gatesim
