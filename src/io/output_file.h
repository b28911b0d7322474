// A buffered, checked writer for the output file: every failure to create,
// write or close it (a folder, a missing folder, a full disk) comes back as
// an error instead of being lost.
#pragma once

#include <string>
#include <string_view>

#include "io/file_error.h"

namespace gatesim {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // closes without reporting; call Close() to learn the outcome

  // Creates the file or empties an existing one. When `keep` names the same
  // regular file (the input being read, say), it is refused and left as it
  // was.
  FileStatus Open(const std::string& path, const std::string& keep = {});

  // Writes to an open descriptor (standard output, say) that stays open
  // after Close(); `name` stands for it in errors as it is, a stream's name.
  void OpenDescriptor(int fd, const std::string& name);

  // Appends to the buffer, writing it out when it is full. After the first
  // failure further writes are ignored and the failure is kept.
  void Write(std::string_view bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= kFlushSize) Flush();
  }

  // Writes `lines`, each `length` bytes long, as that many Write() calls
  // would; returns the index of the line whose write failed, or the number
  // of lines.
  std::size_t WriteLines(std::string_view lines, std::size_t length);

  bool Failed() const { return error_.has_value(); }

  // Writes out the buffer now (before waiting for slow input, say); false
  // once anything failed.
  bool WriteOut() {
    Flush();
    return !Failed();
  }

  // Writes out the buffer and closes the file; returns the first failure.
  FileStatus Close();

 private:
  static constexpr std::size_t kFlushSize = 1 << 16;
  void Flush();

  int fd_ = -1;
  bool owns_fd_ = true;
  std::string path_;
  std::string buffer_;
  FileStatus error_;
};

}  // namespace gatesim
