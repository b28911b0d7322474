// Reads a network description into the tables. The text looks like XML but is
// read by counting: an element is a "<" and the one letter after it; its value
// starts after a fixed number of discarded characters (9 after "i", 10 after
// "o", "g" and any other letter inside a gate) and runs to the next "'".
//
// The text is scanned twice. The first pass enters every "i" and "o" value
// into Signals with -1, appends every "i" value to InputNames and every "o"
// value outside a gate to OutputNames. The second pass builds one GateRecord
// per "g" ... "/" stretch and appends it to GateList. On a text of a
// megabyte or more the two passes run at the same time, the first on a
// thread of its own; the call returns when both are done, and the tables
// end exactly as if the passes had run one after the other.
//
// A text that ends inside a value adds nothing for that element, and a gate
// without its closing "</" is not appended. Loads add to whatever the tables
// already hold.
#pragma once

#include <string>
#include <string_view>

#include "io/file_error.h"
#include "network/network_tables.h"

namespace gatesim {

// Reads the file at `path` into `tables`. A file that cannot be opened or
// read (a folder, say) changes nothing and comes back as the error.
FileStatus LoadDescription(NetworkTables& tables, const std::string& path);

// Reads description text whose line ends are already single line feeds.
void LoadDescriptionText(NetworkTables& tables, std::string_view text);

}  // namespace gatesim
