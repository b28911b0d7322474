// Warnings for a description: the constructs that the counting reader
// accepts but that read differently from what their author almost surely
// meant (a shifted count, a misspelt gate type, a gate that reads a signal
// nobody drives, ...). Linting only reads the text; it never changes what a
// load puts into the tables.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace gatesim
