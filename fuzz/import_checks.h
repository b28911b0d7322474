// The properties the importers are held to, shared by the import fuzz
// target and the test that replays its seeds and findings. Returns the empty
// text when every property holds, otherwise which one broke.
#pragma once

#include <string>
#include <string_view>

namespace gatesim::fuzz {

// The first byte picks the format (its value modulo 3: .bench, AIGER,
// BLIF), the rest is the file. Imports it twice: into tables that already
// hold a network, which must stay exactly as they were when the import
// fails; and into empty tables, which must then be well formed, list only
// signals that exist, and have every signal defined after one pass over the
// gates with every input set.
std::string CheckImport(std::string_view bytes);

}  // namespace gatesim::fuzz
