// The names by which two networks can be compared: their primary inputs
// and their outputs, each once, in the order the lists first give them.
//
// A caller may rely on: a primary input is an entry of InputNames that no
// gate of GateList drives (so the gate inputs of a plain description that
// other gates drive are left out, and an import's inputs are all kept);
// the tables are only read. The driven names tell a test table which
// names that are both input and output names are outputs (ReadTestTable).
#pragma once

#include <string>
#include <vector>

#include "network/network_tables.h"

namespace gatesim {

std::vector<std::string> PrimaryInputs(const NetworkTables& tables);

// The names a gate of GateList drives, each once, sorted.
std::vector<std::string> DrivenNames(const NetworkTables& tables);

std::vector<std::string> DistinctNames(const NameList& names);

}  // namespace gatesim
