/*
 * Backs tests with temporary files, bounded shell commands and text forms of the network tables.
 * File helpers report no stream errors, while a scratch folder or FIFO that cannot be created
 * throws. A FIFO writer works on its own thread, which its destructor joins, so the object must
 * outlive the reading it serves. Loaded tables can be passed to the renderer, whose text depends
 * only on their contents and iteration order.
 */
#include "test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "network/description_reader.h"

namespace gatesim::testing {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "gatesim-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern holds the real folder name only after
  // this call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

FifoWriter::FifoWriter(const std::string& path, std::string bytes) {
  if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed: " + path);
  // The FIFO already exists here, so a reader may open the path as soon as the constructor
  // returns. The thread owns copies of both strings.
  thread_ = std::thread([path, bytes = std::move(bytes)] {
    // Without a reader a non-blocking open fails with ENXIO; poll until one
    // comes rather than block forever when the code under test never opens.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int fd = -1;
    // Only ENXIO is retried; any other open error leaves the loop at once and takes the cleanup
    // path below.
    while ((fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (fd < 0) {
      // A reader that is just opening sees the end of the file; one that
      // comes later finds no FIFO instead of waiting for a writer forever.
      const int both_ends = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
      ::unlink(path.c_str());
      if (both_ends >= 0) ::close(both_ends);
      return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A write may accept only part of the bytes, so done marks where the next one resumes.
    for (std::size_t done = 0; done < bytes.size();) {
      ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
    ::close(fd);
  });
}

// Destroying a joinable thread would terminate the program. With no reader, this waits until the
// polling deadline has passed.
FifoWriter::~FifoWriter() { thread_.join(); }

int SystemWithin(const std::string& command, int seconds) {
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so each one closes, escapes and reopens
  // them: it's becomes 'it'\''s'.
  for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  seconds *= kSlowBuild;
  const std::string bounded = "timeout -k 5 " + std::to_string(seconds) + " /bin/sh -c " + quoted;
  const int raw = std::system(bounded.c_str());
  if (WIFEXITED(raw) && WEXITSTATUS(raw) == 124) {
    std::fprintf(stderr, "not finished within %d s, ended: %s\n", seconds, command.c_str());
  }
  return raw;
}

namespace {

std::string Name(std::string_view name) {
  bool plain = !name.empty();
  // As unsigned char, bytes from 0x80 up compare as large values, not negative ones.
  for (unsigned char c : name) {
    if (c <= ' ' || c >= 0x7f || c == '=' || c == ':' || c == '"') plain = false;
  }
  if (plain) return std::string(name);
  std::string quoted = "\"";
  for (unsigned char c : name) {
    if (c >= ' ' && c < 0x7f) {
      quoted += static_cast<char>(c);
    } else {
      // A newline becomes \x0a: four characters and the terminator, which fit in eight.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      quoted += hex;
    }
  }
  return quoted + "\"";
}

std::string List(const NameList& names) {
  std::string text;
  // Name gives "" in quotes for an empty name, so text is empty only before the first entry.
  for (std::string_view name : names) text += (text.empty() ? "" : " ") + Name(name);
  return text;
}

}  // namespace

std::string Describe(const NetworkTables& tables) {
  std::string text = "S{";
  bool first = true;
  for (const auto& [name, value] : tables.Signals) {
    text += (first ? "" : " ") + Name(name) + "=" + std::to_string(value);
    first = false;
  }
  text += "} I[" + List(tables.InputNames) + "] O[" + List(tables.OutputNames) + "] G[";
  first = true;
  for (const GateRecord& gate : tables.GateList) {
    text += first ? "{" : " {";
    first = false;
    bool first_entry = true;
    for (const auto& [key, role] : gate) {
      text += (first_entry ? "" : " ") + Name(key) + ":" + Name(role);
      first_entry = false;
    }
    text += "}";
  }
  return text + "]";
}

NetworkTables Load(const std::string& text) {
  NetworkTables tables;
  LoadDescriptionText(tables, text);
  return tables;
}

}  // namespace gatesim::testing
