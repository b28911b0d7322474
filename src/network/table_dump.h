// The tables as one JSON object, for inspection and scripting:
// {"Signals": {...}, "InputNames": [...], "OutputNames": [...],
//  "GateList": [{...}, ...]}, indented by two spaces. Keys appear in the
// tables' own (byte) order; bytes that are not valid UTF-8 are shown as
// U+FFFD.
//
// The text is written in pieces as it is made, so a dump holds little more
// than the tables themselves, however large they are.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "network/network_tables.h"

namespace gatesim {

// Hands the JSON text, ending with a line feed, to `write` piece by piece;
// stops at the first piece for which `write` returns false. Returns whether
// every piece was taken.
bool DumpTables(const NetworkTables& tables, const std::function<bool(std::string_view)>& write);

// The whole JSON text at once.
std::string DumpTables(const NetworkTables& tables);

}  // namespace gatesim
