/*
 * Builds error values from errno numbers and formats them for display.
 */
#include "io/file_error.h"

#include <cstring>

#include "io/quoting.h"

namespace gatesim {

std::string FileError::Message() const {
  return (shown_as_is ? path : QuoteFileName(path)) + ": " + reason;
}

FileError ErrorFromErrno(const std::string& path, int error_number) {
  // The text is copied into the error here, because a later strerror call may overwrite its
  // buffer.
  return FileError{path, std::strerror(error_number)};
}

FileError StreamErrorFromErrno(std::string_view stream, int error_number) {
  return FileError{std::string(stream), std::strerror(error_number)};
}

}  // namespace gatesim
