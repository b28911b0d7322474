#include "engine/vector_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "io/input_file.h"
#include "io/stoppable_read.h"

namespace gatesim {
VectorSource::~VectorSource() {
  if (fd_ >= 0 && owns_fd_) ::close(fd_);
}

FileStatus VectorSource::Open(const std::string& path) {
  path_ = path;
  FileStatus error = OpenForReading(path, fd_);
  streaming_ = !error && IsStreaming(fd_);
  return error;
}

void VectorSource::OpenDescriptor(int fd, const std::string& name) {
  path_ = name;
  fd_ = fd;
  owns_fd_ = false;
  streaming_ = IsStreaming(fd);
}

void VectorSource::OpenMemory(std::string_view contents) {
  buffer_.assign(contents.begin(), contents.end());
  pos_ = 0;
  eof_ = true;
  end_ = Translate(0, buffer_.size());
  delivered_ = end_;
}

// Removes each CR directly followed by LF in [from, to) and returns the new
// end. A CR in the last byte is held back until the next read shows what
// follows it.
std::size_t VectorSource::Translate(std::size_t from, std::size_t to) {
  if (from == to) return to;
  char* bytes = buffer_.data();
  const char* cr = static_cast<const char*>(std::memchr(bytes + from, '\r', to - from));
  if (!cr) return to;
  std::size_t out = static_cast<std::size_t>(cr - bytes);
  for (std::size_t in = out; in < to; ++in) {
    if (bytes[in] == '\r') {
      if (in + 1 == to && !eof_) {
        held_cr_ = true;
        break;
      }
      if (in + 1 < to && bytes[in + 1] == '\n') continue;
    }
    bytes[out++] = bytes[in];
  }
  return out;
}

std::size_t VectorSource::Fill(std::size_t count, std::size_t enough) {
  while (available() < count && !eof_ && !(streaming_ && available() >= enough)) {
    if (pos_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + pos_, available());
      end_ -= pos_;
      pos_ = 0;
    }
    // Room for a read after the most that can be left over (less than
    // `count`), so that the buffer is allocated once per size asked for.
    std::size_t want = std::max(count, read_size_) + 1;
    if (buffer_.size() < end_ + want) buffer_.resize(std::max(end_, count) + want);
    std::size_t start = end_;
    if (held_cr_) {
      buffer_[end_++] = '\r';
      held_cr_ = false;
    }
    std::size_t room = std::min(buffer_.size() - end_, read_size_);
    ssize_t got = ReadUnlessStopped(fd_, buffer_.data() + end_, room, stop_);
    if (got > 0) {
      end_ += static_cast<std::size_t>(got);
    } else if (got == 0 || (stop_ != nullptr && *stop_ != 0)) {
      eof_ = true;
    } else if (errno != EINTR) {
      error_ = owns_fd_ ? ErrorFromErrno(path_, errno) : StreamErrorFromErrno(path_, errno);
      eof_ = true;
    }
    end_ = Translate(start, end_);
    delivered_ += end_ - start;
  }
  return available();
}

}  // namespace gatesim
