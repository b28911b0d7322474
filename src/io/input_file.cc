/*
 * Tells what a path or descriptor leads to from its stat mode, and opens files for reading. The
 * opener examines the descriptor it already holds, while the checks by path look the name up anew
 * and open nothing.
 */
#include "io/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace gatesim {

FileStatus OpenForReading(const std::string& path, int& fd) {
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ErrorFromErrno(path, errno);
  struct stat info {};
  // open() with O_RDONLY succeeds on a folder and only a later read would fail, so the type is
  // checked here.
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    fd = -1;
    return ErrorFromErrno(path, EISDIR);
  }
  return std::nullopt;
}

FileStatus CheckReadable(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return ErrorFromErrno(path, errno);
  if (S_ISDIR(info.st_mode)) return ErrorFromErrno(path, EISDIR);
  if (::access(path.c_str(), R_OK) != 0) return ErrorFromErrno(path, errno);
  return std::nullopt;
}

bool CanReadAgain(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode));
}

bool CanReadBackAfterWriting(const std::string& path) {
  struct stat info {};
  // A stat that fails for any reason counts as true, not just one on a name that does not exist.
  return ::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISBLK(info.st_mode) ||
         S_ISDIR(info.st_mode);
}

bool IsStreaming(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode);
}

}  // namespace gatesim
