#include "io/file_error.h"

#include <cstring>

#include "io/quoting.h"

namespace gatesim {

std::string FileError::Message() const {
  return (names_stream ? path : QuoteFileName(path)) + ": " + reason;
}

FileError ErrorFromErrno(const std::string& path, int error_number) {
  return FileError{path, std::strerror(error_number)};
}

FileError StreamErrorFromErrno(const std::string& stream, int error_number) {
  return FileError{stream, std::strerror(error_number), true};
}

}  // namespace gatesim
