/*
 * Takes a circuit from file bytes to a netlist and from there to tables. ImportCircuit reads the
 * file and hands the bytes to ImportCircuitText, which runs the reader for the format, builds
 * separate tables and appends them to the caller's as its last fallible-free step. Readers report
 * a line and a message; the path is joined to them here. Choosing a format is a step of its own
 * that callers take first.
 */
#include "import/circuit_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "import/aiger_reader.h"
#include "import/bench_reader.h"
#include "import/blif_reader.h"
#include "import/table_builder.h"
#include "io/quoting.h"

namespace gatesim {
namespace {

// Without regard to case: files copied from systems that do not keep it
// (C17.BENCH) still say what they are.
bool EndsWith(std::string_view text, std::string_view end) {
  // Without this the subtraction below would wrap around for a text shorter than the ending.
  if (text.size() < end.size()) return false;
  text.remove_prefix(text.size() - end.size());
  return std::equal(text.begin(), text.end(), end.begin(), [](char a, char b) {
    // Only the text's side is lowered, so `end` must be given in lower case.
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

// The bytes of the file as they are (binary AIGER must not see line ends
// translated); an error holds the system's reason.
ImportStatus ReadBytes(const std::string& path, std::string& bytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ImportError{path, 0, std::strerror(errno)};
  struct stat info {};
  // Opening a directory for reading can succeed, so it is refused here with the reason a user
  // expects. If fstat itself fails, reading goes on and reports its own error.
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return ImportError{path, 0, std::strerror(EISDIR)};
  }
  char buffer[1 << 16];
  for (;;) {
    // One read may return less than the buffer holds; only 0 means the end of the file.
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      // Saved first, since close may overwrite errno. An interrupted read (EINTR) falls through
      // and is tried again.
      int reason = errno;
      ::close(fd);
      return ImportError{path, 0, std::strerror(reason)};
    }
  }
  ::close(fd);
  return std::nullopt;
}

LineStatus ReadNetlist(std::string_view text, CircuitFormat format, Netlist& netlist) {
  // Invisible in an editor, so a syntax error at line 1 would not tell why.
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // substr stops at the end of the text, so files shorter than the mark are compared without harm.
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    return LineError{1, kByteOrderMarkRefused};
  }
  switch (format) {
    case CircuitFormat::kBench:
      return ReadBench(text, netlist);
    case CircuitFormat::kAiger:
      return ReadAiger(text, netlist);
    case CircuitFormat::kBlif:
      return ReadBlif(text, netlist);
  }
  return std::nullopt;
}

}  // namespace

const char* const kNothingImported = "no inputs, outputs or gates declared: nothing to import";

const char* const kByteOrderMarkRefused =
    "the file starts with a UTF-8 byte order mark, which no import format allows: save the file "
    "without it";

// Unlike extensions, these names must match in case: "BLIF" gives nullopt.
std::optional<CircuitFormat> FormatNamed(std::string_view name) {
  if (name == "bench") return CircuitFormat::kBench;
  if (name == "aiger") return CircuitFormat::kAiger;
  if (name == "blif") return CircuitFormat::kBlif;
  return std::nullopt;
}

std::optional<CircuitFormat> FormatOfPath(std::string_view path) {
  if (EndsWith(path, ".bench")) return CircuitFormat::kBench;
  if (EndsWith(path, ".aag") || EndsWith(path, ".aig")) return CircuitFormat::kAiger;
  if (EndsWith(path, ".blif")) return CircuitFormat::kBlif;
  return std::nullopt;
}

// An explicit name overrules the extension, and an unknown one gives nullopt without falling back
// to the path.
std::optional<CircuitFormat> ChooseFormat(std::string_view name, std::string_view path) {
  return name == "auto" ? FormatOfPath(path) : FormatNamed(name);
}

std::string ImportError::Location() const {
  std::string shown = QuoteFileName(path);
  if (line > 0) {
    shown += ':';
    shown += std::to_string(line);
  }
  return shown;
}

std::string ImportError::Message() const { return Location() + ": " + message; }

ImportStatus ImportCircuit(NetworkTables& tables, const std::string& path, CircuitFormat format,
                           std::vector<ImportWarning>* warnings) {
  std::string bytes;
  if (ImportStatus error = ReadBytes(path, bytes)) return error;
  return ImportCircuitText(tables, bytes, format, path, warnings);
}

ImportStatus ImportCircuitText(NetworkTables& tables, std::string_view text, CircuitFormat format,
                               const std::string& path, std::vector<ImportWarning>* warnings) {
  Netlist netlist;
  LineStatus error = ReadNetlist(text, format, netlist);
  // Checked only after a clean reading, so a fault with a line takes precedence over this one.
  if (!error && netlist.empty()) error = LineError{0, kNothingImported};
  NetworkTables part;
  std::vector<LineError> found;
  if (!error) error = BuildTables(netlist, part, found);
  if (error) return ImportError{path, error->line, std::move(error->message)};
  // The first change to the caller's tables; any step that can fail must stay above it.
  AppendTables(tables, std::move(part));
  // Warnings are added behind those already in the vector, and a failed import adds none.
  if (warnings) {
    for (LineError& warning : found) {
      warnings->push_back({path, warning.line, std::move(warning.message)});
    }
  }
  return std::nullopt;
}

}  // namespace gatesim
