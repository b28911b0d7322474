// Serial injection: the literal evaluation itself (simulation/evaluation.h,
// passes in list order on the tables) with the fault as its forced signal,
// one vector after another. Slow and plain on purpose: it is what the fast
// fault simulator is checked against.
#pragma once

#include <string_view>
#include <vector>

#include "faults/fault.h"
#include "faults/fault_outcome.h"
#include "network/network_tables.h"

namespace gatesim {

// Per vector of `vectors` (read as a run reads them), the output values with
// `fault` forced, or fault-free when `fault` is nullptr. `tables` is a copy:
// the run leaves its values in it.
std::vector<std::vector<LogicValue>> RunWithFault(NetworkTables tables, std::string_view vectors,
                                                  const Fault* fault);

// Each fault of `faults` by RunWithFault() against the fault-free run.
std::vector<FaultOutcome> SerialFaultSimulation(const NetworkTables& tables,
                                                std::string_view vectors,
                                                const std::vector<Fault>& faults);

}  // namespace gatesim
