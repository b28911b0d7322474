// The tables as one JSON object, for inspection and scripting:
// {"Signals": {...}, "InputNames": [...], "OutputNames": [...],
//  "GateList": [{...}, ...]}. Keys appear in the tables' own (byte) order;
// bytes that are not valid UTF-8 are shown as U+FFFD.
#pragma once

#include <string>

#include "network/network_tables.h"

namespace gatesim {

// The JSON text, ending with a line feed.
std::string DumpTables(const NetworkTables& tables);

}  // namespace gatesim
