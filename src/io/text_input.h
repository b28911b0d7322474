// Reading text files byte by byte, the way the description and vector formats
// expect: a carriage return directly followed by a line feed is delivered as
// one line feed; a lone carriage return is an ordinary byte. Reads go through
// a large buffer, so memory does not grow with the file.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/file_error.h"

namespace gatesim {

inline constexpr int kEndOfFile = -1;

class TextInput {
 public:
  TextInput() = default;
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;
  ~TextInput();

  // Opens `path` for reading. A folder is refused ("Is a directory"), so
  // that the error comes before anything else is touched.
  FileStatus Open(const std::string& path);

  // Reads an open descriptor (standard input, say) that stays open
  // afterwards; `name` stands for it in errors as it is, a stream's name.
  void OpenDescriptor(int fd, const std::string& name);

  // Reads from memory instead of a file (for tests and fuzzing).
  void OpenMemory(std::string contents);

  // Once *stop is non-zero, reading ends as at the end of the file, also
  // while a read waits for a pipe or terminal (io/stoppable_read.h); what
  // was read of an unfinished vector is the caller's to drop.
  void StopWhen(const volatile std::sig_atomic_t* stop) { stop_ = stop; }

  // Returns the next byte (0..255), or kEndOfFile when none is left. The
  // first read that finds no byte sets AtEnd(); a read error does too and is
  // kept in Error().
  int Get() {
    if (pos_ < end_ && buffer_[pos_] != '\r') {
      return static_cast<unsigned char>(buffer_[pos_++]);
    }
    return GetSlow();
  }

  bool AtEnd() const { return at_end_; }
  // A pipe, a FIFO or a terminal, whose bytes arrive over time.
  bool Streaming() const { return streaming_; }
  // Bytes read from the system but not yet taken by Get().
  std::size_t Buffered() const { return end_ - pos_; }
  const FileStatus& Error() const { return error_; }
  // Bytes taken by Get() since the last Open (CR LF counted as one).
  std::uint64_t Taken() const { return read_bytes_ - joined_ - Buffered(); }
  void Close();

 private:
  int GetSlow();
  bool Refill();  // keeps unread bytes; false when nothing more arrived

  int fd_ = -1;
  bool owns_fd_ = true;
  bool streaming_ = false;
  bool from_memory_ = false;
  bool at_end_ = false;
  const volatile std::sig_atomic_t* stop_ = nullptr;
  std::string path_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t read_bytes_ = 0;  // from the system or memory
  std::uint64_t joined_ = 0;      // CR LF pairs delivered as one LF
  FileStatus error_;
};

// Reads a whole text file into `contents`, with CR LF delivered as LF.
FileStatus ReadTextFile(const std::string& path, std::string& contents);

// The same from an open descriptor, which stays open; `name` (a stream's
// name, such as "standard input") stands for it in errors as it is.
FileStatus ReadTextDescriptor(int fd, const std::string& name, std::string& contents);

// Replaces every CR LF pair by LF in place.
void TranslateLineEnds(std::string& text);

}  // namespace gatesim
