/*
 * Collects output in memory and passes it to a descriptor in large writes. Flush empties the
 * buffer when it is full, on request or at Close. The first failed write stays in error_, and from
 * then on flushing only discards what was buffered. The destructor does not flush, so the last
 * bytes need a call to Close.
 */
#include "io/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace gatesim {

OutputFile::~OutputFile() {
  if (fd_ >= 0 && owns_fd_) ::close(fd_);
}

namespace {

bool SameRegularFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         S_ISREG(first.st_mode) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

FileStatus OutputFile::Open(const std::string& path, const std::string& keep) {
  path_ = path;
  error_.reset();
  buffer_.clear();
  // Has to come before open(), whose O_TRUNC would already have emptied the input.
  if (!keep.empty() && SameRegularFile(path, keep)) {
    return FileError{path, "Is also the input file; left as it was"};
  }
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  owns_fd_ = true;
  if (fd_ < 0) return ErrorFromErrno(path, errno);
  return std::nullopt;
}

void OutputFile::OpenDescriptor(int fd, const std::string& name) {
  path_ = name;
  error_.reset();
  buffer_.clear();
  fd_ = fd;
  owns_fd_ = false;
}

void OutputFile::Flush() {
  std::size_t done = 0;
  while (!error_ && done < buffer_.size()) {
    ssize_t wrote = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
    } else if (wrote == 0 || errno != EINTR) {
      // A write that returns 0 sets no errno, so EIO stands in for it and the loop ends instead of
      // spinning.
      const int error_number = wrote == 0 ? EIO : errno;
      error_ = owns_fd_ ? ErrorFromErrno(path_, error_number)
                        : StreamErrorFromErrno(path_, error_number);
    }
  }
  buffer_.clear();
}

std::size_t OutputFile::WriteLines(std::string_view lines, std::size_t length) {
  if (Failed() || length == 0) return 0;
  const std::size_t count = lines.size() / length;
  std::size_t done = 0;
  while (done < count) {
    // The lines up to the one that fills the buffer, which Write() would
    // write out right after it.
    const std::size_t room = kFlushSize - std::min(kFlushSize, buffer_.size());
    // Rounds up, so the last line taken is the one that reaches kFlushSize: with 10 bytes of room
    // and lines of 4 bytes, 3 lines are taken.
    const std::size_t take =
        std::min(count - done, std::max<std::size_t>(1, (room + length - 1) / length));
    buffer_.append(lines.substr(done * length, take * length));
    done += take;
    if (buffer_.size() >= kFlushSize) {
      Flush();
      // The line that filled the buffer was the last one appended, hence done - 1.
      if (Failed()) return done - 1;
    }
  }
  return count;
}

FileStatus OutputFile::Close() {
  if (fd_ < 0) return error_;
  Flush();
  if (owns_fd_ && ::close(fd_) != 0 && !error_) error_ = ErrorFromErrno(path_, errno);
  fd_ = -1;
  return error_;
}

}  // namespace gatesim
