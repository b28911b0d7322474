// The input vector file as a window of bytes read in large blocks, with every
// carriage return that directly precedes a line feed removed (the same bytes
// TextInput delivers one at a time), so that whole vectors, and blocks of
// vectors, can be decoded in place. Memory is bounded by the largest window
// asked for, not by the size of the file.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_error.h"

namespace gatesim {

class VectorSource {
 public:
  // `read_size`: bytes asked of the system per read (small only in tests).
  explicit VectorSource(std::size_t read_size = 1 << 18) : read_size_(read_size) {}
  VectorSource(const VectorSource&) = delete;
  VectorSource& operator=(const VectorSource&) = delete;
  ~VectorSource();

  // Opens `path` for reading; a folder is refused.
  FileStatus Open(const std::string& path);
  // Reads an open descriptor that stays open afterwards; `name` stands for
  // it in errors as it is, a stream's name ("standard input").
  void OpenDescriptor(int fd, const std::string& name);
  // Reads from memory instead.
  void OpenMemory(std::string_view contents);

  // Once *stop is non-zero, reading ends as at the end of the file, also
  // while a read waits for a pipe or terminal (io/stoppable_read.h); the
  // caller drops what is left of an unfinished vector.
  void StopWhen(const volatile std::sig_atomic_t* stop) { stop_ = stop; }

  // Makes at least `count` bytes available when the file still holds them;
  // returns how many are available (fewer only at the end of the file or
  // after a read error).
  // On a streaming input (a pipe, say) it returns as soon as `enough`
  // bytes are available, instead of waiting for `count`.
  std::size_t Fill(std::size_t count, std::size_t enough);
  std::size_t Fill(std::size_t count) { return Fill(count, count); }

  // No byte beyond those available will come.
  bool AtEnd() const { return eof_; }
  bool Streaming() const { return streaming_; }

  const char* data() const { return buffer_.data() + pos_; }
  std::size_t available() const { return end_ - pos_; }
  void Consume(std::size_t count) { pos_ += count; }
  // Bytes consumed since opening (CR LF counted as one).
  std::uint64_t Taken() const { return delivered_ - available(); }

  const FileStatus& Error() const { return error_; }

 private:
  std::size_t Translate(std::size_t from, std::size_t to);

  std::size_t read_size_;
  int fd_ = -1;
  bool owns_fd_ = true;
  bool streaming_ = false;
  bool eof_ = false;
  bool held_cr_ = false;  // a carriage return at a read's end, waiting for its successor
  const volatile std::sig_atomic_t* stop_ = nullptr;
  std::string path_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t delivered_ = 0;  // bytes made available, after translation
  FileStatus error_;
};

}  // namespace gatesim
