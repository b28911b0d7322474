// Imports a combinational circuit from a file in one of the formats that
// benchmark sets and synthesis tools write (ISCAS .bench, AIGER, BLIF) into
// the tables, as if a description declaring its primary inputs, outputs and
// gates had been loaded (see table_builder.h for the exact form).
//
// The circuit is built in a set of tables of its own and added to the real
// ones only when the whole file was read without a fault: after an error
// the tables are exactly as before. Bad input never throws or prints; it
// comes back as an ImportError. A file that declares nothing (no input,
// output or gate: empty, or only comments) is an error in every format, and
// so is a file that starts with a UTF-8 byte order mark.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "network/network_tables.h"

namespace gatesim {

enum class CircuitFormat { kBench, kAiger, kBlif };

// "bench", "aiger" (ASCII and binary alike) or "blif"; nullopt otherwise.
std::optional<CircuitFormat> FormatNamed(std::string_view name);

// The format that the file name's extension stands for, in any case:
// .bench; .aag and .aig; .blif (C17.BENCH, x.AAG, y.Blif too). nullopt for
// any other name.
std::optional<CircuitFormat> FormatOfPath(std::string_view path);

// The format named `name`, or for "auto" the one of the path's extension;
// nullopt when neither tells.
std::optional<CircuitFormat> ChooseFormat(std::string_view name, std::string_view path);

struct ImportError {
  std::string path;
  std::size_t line = 0;  // from 1; 0 when the file could not be read at all
  std::string message;   // a fault in the file, or the system's reason

  // "PATH:LINE", or "PATH" without a line; the path quoted as a shell needs
  // it typed ('' for the empty name, 'a b.bench' for one with a blank).
  std::string Location() const;

  // "PATH:LINE: MESSAGE", or "PATH: MESSAGE" without a line.
  std::string Message() const;
};

// nullopt on success.
using ImportStatus = std::optional<ImportError>;

// What a successful import read as it stands but its author may not have
// meant (a BLIF net that nothing drives, left undefined): where and what, as
// for an error; the caller decides whether to show it ("LOCATION: warning:
// MESSAGE").
using ImportWarning = ImportError;

// The message of the error for a file that declares nothing.
extern const char* const kNothingImported;

// The message of the error for a file that starts with a UTF-8 byte order
// mark (at line 1).
extern const char* const kByteOrderMarkRefused;

// Reads the file at `path` in `format` and adds its circuit to `tables`;
// `warnings`, when given, gets the warnings of a successful import.
ImportStatus ImportCircuit(NetworkTables& tables, const std::string& path, CircuitFormat format,
                           std::vector<ImportWarning>* warnings = nullptr);

// The same for the file's bytes; `path` only names the file in messages.
ImportStatus ImportCircuitText(NetworkTables& tables, std::string_view text, CircuitFormat format,
                               const std::string& path,
                               std::vector<ImportWarning>* warnings = nullptr);

}  // namespace gatesim
