#include "io/whole_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace gatesim {
namespace {

// The file a path leads to: a link's target (which need not exist yet),
// else the path itself. As many links as the system follows, no more: a
// loop of links ends there, and the rename then fails as an open would.
std::string Destination(const std::string& path, int links = 40) {
  char resolved[PATH_MAX];
  struct stat info {};
  if (links > 0 && ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    ssize_t length = ::readlink(path.c_str(), resolved, sizeof resolved - 1);
    if (length > 0) {
      std::string target(resolved, static_cast<std::size_t>(length));
      if (target.front() == '/') return Destination(target, links - 1);
      const std::size_t slash = path.rfind('/');
      return Destination(slash == std::string::npos ? target : path.substr(0, slash + 1) + target,
                         links - 1);
    }
  }
  return path;
}

// ".NAME.XXXXXX" in the folder of `path`; for a name so long that this
// would pass the system's limit on a name, ".gatesim.XXXXXX".
std::string TemporaryTemplate(const std::string& path) {
  constexpr std::size_t kLongestName = 255 - 8;
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + (name.size() > kLongestName ? "gatesim" : name) + ".XXXXXX";
}

FileStatus Refused(const std::string& path, const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return ErrorFromErrno(path, EISDIR);
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
    return FileError{path, "Is a pipe or FIFO; a report is written whole into a regular file"};
  }
  return std::nullopt;
}

FileStatus WriteAll(int fd, const std::string& name, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return ErrorFromErrno(name, written < 0 ? errno : ENOSPC);
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return std::nullopt;
}

// A device (or anything else that is not a regular file) takes the bytes
// as they come.
FileStatus WriteDirectly(const std::string& path, std::string_view contents) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return ErrorFromErrno(path, errno);
  FileStatus error = WriteAll(fd, path, contents);
  if (::close(fd) != 0 && !error) error = ErrorFromErrno(path, errno);
  return error;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Holds back the signals that end a process from outside (Ctrl-C, kill, a
// closed terminal, Ctrl-\\) while it lives, and turns a file size limit into
// a failed write rather than the end of the process, so that either the
// whole file is in place or no temporary is left behind.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, signal);
    ::sigprocmask(SIG_BLOCK, &held, &previous_mask_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previous_size_);
  }
  ~SignalsHeld() {
    ::sigaction(SIGXFSZ, &previous_size_, nullptr);
    ::sigprocmask(SIG_SETMASK, &previous_mask_, nullptr);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_mask_;
  struct sigaction previous_size_ {};
};

// The temporary, written whole, with its permission bits, onto `target`.
FileStatus WriteTemporary(const std::string& path, const std::string& target, mode_t mode,
                          std::string_view contents) {
  std::string temporary = TemporaryTemplate(target);
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return ErrorFromErrno(path, errno);
  FileStatus error = WriteAll(fd, path, contents);
  if (!error && ::fchmod(fd, mode) != 0) error = ErrorFromErrno(path, errno);
  if (!error && ::fsync(fd) != 0) error = ErrorFromErrno(path, errno);
  if (::close(fd) != 0 && !error) error = ErrorFromErrno(path, errno);
  if (!error && ::rename(temporary.c_str(), target.c_str()) != 0) {
    error = ErrorFromErrno(path, errno);
  }
  if (error) ::unlink(temporary.c_str());
  return error;
}

}  // namespace

FileStatus CheckWholeFileDestination(const std::string& path) {
  // Where the path leads, as the system follows it (/dev/stdout to a pipe).
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (FileStatus refused = Refused(path, info)) return refused;
    if (!S_ISREG(info.st_mode)) return std::nullopt;
  }
  std::string temporary = TemporaryTemplate(Destination(path));
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return ErrorFromErrno(path, errno);
  ::close(fd);
  ::unlink(temporary.c_str());
  return std::nullopt;
}

FileStatus WriteWholeFile(const std::string& path, std::string_view contents,
                          std::optional<unsigned> mode) {
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (exists) {
    if (FileStatus refused = Refused(path, info)) return refused;
    if (!S_ISREG(info.st_mode)) return WriteDirectly(path, contents);
  }
  SignalsHeld held;
  const mode_t bits = exists ? (info.st_mode & 07777) : mode ? *mode : NewFileMode();
  return WriteTemporary(path, Destination(path), bits, contents);
}

FileStatus RemoveStaleFile(const std::string& path, std::optional<unsigned>* mode) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  if (::unlink(Destination(path).c_str()) != 0 && errno != ENOENT) {
    return ErrorFromErrno(path, errno);
  }
  if (mode != nullptr) *mode = info.st_mode & 07777;
  return std::nullopt;
}

}  // namespace gatesim
