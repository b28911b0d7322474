// A fault run: the faults of one report chosen (a fault list or every
// fault, then a shard's share) and simulated over a vector file from the
// values the tables hold, into a FaultReport that fault_report.h formats.
//
// A caller may rely on:
// - the tables are left as they were: the fault-free run is the caller's;
// - a bad fault list is told (FILE:LINE and the reason) before the vector
//   file is opened;
// - a stopped simulation leaves the report without outcomes or figures of
//   vectors that were not simulated.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "faults/fault.h"
#include "faults/fault_report.h"
#include "faults/parallel_fault_simulator.h"
#include "io/file_error.h"
#include "network/network_tables.h"

namespace gatesim {

// Every N-th fault of the list, from the K-th (K < N).
struct FaultShard {
  std::uint64_t index = 0;
  std::uint64_t count = 1;
};

struct FaultSelection {
  std::string fault_list;  // a file of faults, one a line; empty: every fault
  std::optional<FaultShard> shard;
};

// The report's faults (and which are first of their class), and the whole
// list before it was shared out.
FileStatus ChooseFaults(const NetworkTables& tables, const FaultSelection& selection,
                        FaultReport& report, std::vector<Fault>& whole_list);

struct FaultRunResult {
  FileStatus error;  // the vector file could not be read
  bool stopped = false;
  double seconds = 0;  // of the simulation
};

// Simulates the report's faults over `vector_file` (a file that can be read
// again, not a pipe) and fills in the outcomes and the vector count.
FaultRunResult SimulateFaultRun(NetworkTables& tables, const std::string& vector_file,
                                const FaultSimulationOptions& options, FaultReport& report);

}  // namespace gatesim
