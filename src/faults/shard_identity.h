// What the shards of one fault simulation must share to be merged into the
// report of the whole list: the network with the values it holds before the
// run, the whole fault list (before it is shared out) and the bytes of the
// vector file. Reports carry it as "shard_of"; shards of another vector file
// of the same name, another list or another network differ there.
//
// A caller may rely on: the same inputs give the same 16 hexadecimal digits
// on every machine; it is a check against mistakes, not against forgery.
#pragma once

#include <string>
#include <vector>

#include "faults/fault.h"
#include "io/file_error.h"
#include "network/network_tables.h"

namespace gatesim {

// Reads `vector_file` once more (a regular file: fault simulation refuses
// pipes); an error when it cannot be read.
FileStatus ShardIdentity(const NetworkTables& tables, const std::vector<Fault>& whole_list,
                         const std::string& vector_file, std::string& identity);

}  // namespace gatesim
