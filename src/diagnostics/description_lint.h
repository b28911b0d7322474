// Warnings for a description: the constructs that the counting reader
// accepts but that read differently from what their author almost surely
// meant (a shifted count, a misspelt gate type, a gate that reads a signal
// nobody drives, a value that runs over a line end, a text that looks cut
// off, ...). Linting only reads the text; it never changes what a load puts
// into the tables.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "network/network_tables.h"

namespace gatesim {

struct Diagnostic {
  std::size_t line = 1;    // from 1
  std::size_t column = 1;  // from 1, in characters after CR LF became LF
  std::string message;
};

// The warnings for one description text (line ends already single line
// feeds), in the order of their positions; network-wide findings are placed
// at the element they concern.
std::vector<Diagnostic> LintDescription(std::string_view text);

// "FILE:LINE:COLUMN: warning: MESSAGE".
std::string FormatWarning(const std::string& file, const Diagnostic& diagnostic);

// How many inputs, outputs and gates the tables hold: a load that leaves
// this count as it was declared none of them.
std::size_t DeclarationCount(const NetworkTables& tables);

// What to say of a load from `path` that declared nothing (the text after
// "FILE: warning: "): "declares no inputs, outputs or gates", and for a name
// whose extension is an import format's (.bench, .aag, .aig, .blif) the hint
// that such a file is imported, "; for an ISCAS .bench file use --import".
std::string NothingDeclaredWarning(std::string_view path);

}  // namespace gatesim
