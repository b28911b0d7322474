// Helpers of the import tests: importing text, the error an import gives,
// the tables a description with the same gates gives, and runs that set the
// inputs by name, so that forms of a circuit that list their inputs in
// different orders can be compared.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "import/circuit_import.h"
#include "network/network_tables.h"

namespace gatesim::testing {

// A gate element of a description: <gate type='TYPE'> with its inputs and
// its one output.
std::string Gate(const std::string& type, const std::vector<std::string>& inputs,
                 const std::string& output);

// The tables that loading `description` into empty tables gives, with
// InputNames then replaced by `inputs` (a description puts every gate
// input there too; an import only the primary inputs).
NetworkTables Declared(const std::string& description, const std::vector<std::string>& inputs);

// Imports `text` into empty tables; a failure is reported to the test.
NetworkTables Imported(const std::string& text, CircuitFormat format);

// The message of the error importing `text` as file "f.EXT" gives, or ""
// when it succeeds.
std::string ImportFault(const std::string& text, CircuitFormat format);

// The warnings (as "f.EXT:LINE: MESSAGE") of importing `text`, which must
// succeed.
std::vector<std::string> ImportWarnings(const std::string& text, CircuitFormat format);

// Every assignment of 0/1 to the inputs named in `names` (first name the
// most significant bit), run on `tables` with each vector laid out in the
// order of the tables' own InputNames: the output lines.
std::string RunAllByName(NetworkTables& tables, const std::vector<std::string>& names);

// "S{...} I[...] ..." of two sets of tables are equal, shown when not.
bool SameTables(const NetworkTables& a, const NetworkTables& b, std::string& shown);

}  // namespace gatesim::testing
