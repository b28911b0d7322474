#include "io/file_error.h"

#include <cstring>

namespace gatesim {

std::string FileError::Message() const {
  return (path.empty() ? std::string("''") : path) + ": " + reason;
}

FileError ErrorFromErrno(const std::string& path, int error_number) {
  return FileError{path, std::strerror(error_number)};
}

}  // namespace gatesim
