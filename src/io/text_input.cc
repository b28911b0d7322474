/*
 * Delivers text with CR LF turned into LF, either byte by byte through a buffer or as one whole
 * string. In TextInput the unread bytes lie between pos_ and end_; Get takes them directly and
 * leaves an empty buffer or a carriage return to GetSlow, which calls Refill for more. Whole reads
 * do not use the class: they gather the raw bytes first and translate them afterwards, so a pair
 * split between two reads is still joined.
 */
#include "io/text_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io/input_file.h"
#include "io/stoppable_read.h"

namespace gatesim {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;

}  // namespace

TextInput::~TextInput() { Close(); }

FileStatus TextInput::Open(const std::string& path) {
  // Besides closing the previous input, this sets owns_fd_ back to true, without which a file
  // opened after a borrowed descriptor would never be closed.
  Close();
  path_ = path;
  at_end_ = false;
  error_.reset();
  pos_ = end_ = 0;
  read_bytes_ = joined_ = 0;
  buffer_.resize(kBufferSize);
  FileStatus error = OpenForReading(path, fd_);
  streaming_ = !error && IsStreaming(fd_);
  return error;
}

void TextInput::OpenDescriptor(int fd, const std::string& name) {
  Close();
  path_ = name;
  at_end_ = false;
  error_.reset();
  pos_ = end_ = 0;
  read_bytes_ = joined_ = 0;
  buffer_.resize(kBufferSize);
  fd_ = fd;
  owns_fd_ = false;
  streaming_ = IsStreaming(fd);
}

void TextInput::OpenMemory(std::string contents) {
  Close();
  from_memory_ = true;
  at_end_ = false;
  error_.reset();
  buffer_.assign(contents.begin(), contents.end());
  read_bytes_ = buffer_.size();
  joined_ = 0;
  pos_ = 0;
  end_ = buffer_.size();
}

void TextInput::Close() {
  if (fd_ >= 0 && owns_fd_) ::close(fd_);
  fd_ = -1;
  owns_fd_ = true;
  streaming_ = false;
  from_memory_ = false;
}

bool TextInput::Refill() {
  // Input from memory has no descriptor: the buffer held all of it from the start, so running out
  // is the end.
  if (fd_ < 0) return false;
  std::size_t kept = end_ - pos_;
  std::memmove(buffer_.data(), buffer_.data() + pos_, kept);
  pos_ = 0;
  end_ = kept;
  for (;;) {
    ssize_t got = ReadUnlessStopped(fd_, buffer_.data() + end_, buffer_.size() - end_, stop_);
    if (got > 0) {
      end_ += static_cast<std::size_t>(got);
      read_bytes_ += static_cast<std::uint64_t>(got);
      return true;
    }
    if (got == 0) return false;
    if (errno == EINTR) {
      if (stop_ != nullptr && *stop_ != 0) return false;
      continue;
    }
    error_ = owns_fd_ ? ErrorFromErrno(path_, errno) : StreamErrorFromErrno(path_, errno);
    return false;
  }
}

int TextInput::GetSlow() {
  if (pos_ >= end_ && !Refill()) {
    at_end_ = true;
    return kEndOfFile;
  }
  // Copied out before the Refill below, which overwrites the buffer and resets pos_.
  char byte = buffer_[pos_++];
  if (byte == '\r') {
    // The line feed may only come with the next read. The result needs no check: if nothing
    // arrives, the carriage return is delivered alone, and the next Get finds the end and sets
    // at_end_.
    if (pos_ >= end_) Refill();
    if (pos_ < end_ && buffer_[pos_] == '\n') {
      ++pos_;
      ++joined_;
      return '\n';
    }
  }
  return static_cast<unsigned char>(byte);
}

void TranslateLineEnds(std::string& text) {
  // Most files have no carriage return at all: one scan finds that out.
  const char* first = static_cast<const char*>(std::memchr(text.data(), '\r', text.size()));
  if (!first) return;
  std::size_t out = static_cast<std::size_t>(first - text.data());
  for (std::size_t in = out; in < text.size(); ++in) {
    // Drops just the carriage return; the line feed is copied on the next turn. As out never
    // passes in, no unread byte is overwritten. CR CR LF becomes CR LF.
    if (text[in] == '\r' && in + 1 < text.size() && text[in + 1] == '\n') continue;
    text[out++] = text[in];
  }
  text.resize(out);
}

namespace {

// Reads everything up to the end into `contents` (line ends translated);
// returns 0, or the errno of a failed read, `contents` then empty.
int ReadAll(int fd, std::string& contents) {
  contents.clear();
  int failure = 0;
  // Sized once from the file's length, with room for one more full read
  // that finds the end, so a large description is not copied while it grows.
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0) {
    contents.resize(static_cast<std::size_t>(info.st_size) + kBufferSize);
  }
  std::size_t size = 0;
  for (;;) {
    // Growing by half of what was read, plus a fixed amount, keeps the copying in proportion for
    // input whose length is not known beforehand, such as a pipe.
    if (contents.size() - size < kBufferSize) contents.resize(size + 4 * kBufferSize + size / 2);
    ssize_t got = ::read(fd, contents.data() + size, contents.size() - size);
    if (got > 0) {
      size += static_cast<std::size_t>(got);
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      failure = errno;
      break;
    }
  }
  contents.resize(size);
  if (failure != 0) {
    contents.clear();
    return failure;
  }
  TranslateLineEnds(contents);
  return 0;
}

}  // namespace

FileStatus ReadTextFile(const std::string& path, std::string& contents) {
  contents.clear();
  int fd = -1;
  if (FileStatus status = OpenForReading(path, fd)) return status;
  // The errno comes back as a value, so the close() that follows cannot replace the reason for the
  // failure.
  const int failure = ReadAll(fd, contents);
  ::close(fd);
  if (failure != 0) return ErrorFromErrno(path, failure);
  return std::nullopt;
}

FileStatus ReadTextDescriptor(int fd, const std::string& name, std::string& contents) {
  if (const int failure = ReadAll(fd, contents)) return StreamErrorFromErrno(name, failure);
  return std::nullopt;
}

}  // namespace gatesim
