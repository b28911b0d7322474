// A file that could not be opened, read or written, as a value the caller
// shows: the library never prints and never throws for bad input.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gatesim {

struct FileError {
  std::string path;    // a file's, or a stream's name from io/stream_names.h
  std::string reason;  // the system's reason, e.g. "No such file or directory"
  // Set when `path` is a place already written for a message (an import's
  // quoted FILE:LINE), shown as it stands.
  bool shown_as_is = false;

  // "PATH: REASON", with the path through QuoteFileName ('' for the empty
  // name, 'a b' for one with a blank, standard output for that stream).
  std::string Message() const;
};

// nullopt on success.
using FileStatus = std::optional<FileError>;

// Builds the error for `path` from an errno value.
FileError ErrorFromErrno(const std::string& path, int error_number);

// The same for a stream, named as io/stream_names.h names it.
FileError StreamErrorFromErrno(std::string_view stream, int error_number);

}  // namespace gatesim
