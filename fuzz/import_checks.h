// The properties the importers are held to, shared by the import fuzz
// target, the test that replays its seeds and findings, and the test that
// cuts every fixture. Each returns the empty text when every property holds,
// otherwise which one broke.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "import/circuit_import.h"
#include "network/network_tables.h"

namespace gatesim::fuzz {

// The first byte picks the format (its value modulo 3: .bench, AIGER,
// BLIF), the rest is the file. Imports it twice: into tables that already
// hold a network, which must stay exactly as they were when the import
// fails; and into empty tables, which must then be well formed, list only
// signals that exist, and have every signal defined after one pass over the
// gates with every input set (and every net that nothing drives, each of
// which a warning names). A file that imports is then cut at a few places
// and held to CheckCut.
std::string CheckImport(std::string_view bytes);

// `file` imported in `format` gave `whole`; its first `cut` bytes must give
// an error that leaves the tables as they were, or exactly `whole`, or, where
// the format cannot tell a cut from a shorter file, come from a cut that
// drops whole statements only: a .bench line (what stands before the cut on
// its line is that line, comments and blanks aside), or an AIGER symbol
// table entry (the cut follows a line end, or the symbol table starts there).
// A BLIF model ends with .end, and every AIGER line up to the comment section
// with its line end, so any other cut of those must be an error.
std::string CheckCut(std::string_view file, CircuitFormat format, std::size_t cut,
                     const NetworkTables& whole);

}  // namespace gatesim::fuzz
