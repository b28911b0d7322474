// Parallel-fault simulation: up to 512 faulty copies of the network side by
// side, one per lane of the engine's words, run one vector after another by
// the literal rules in every lane (passes in list order, a gate only where
// its inputs are defined, passes until every output is defined or a pass
// defines nothing new, each lane's values persisting from vector to
// vector). Exact for every network and every vector file; a lane is dropped
// once its fault is detected, and every 64 vectors the lanes still running
// move into as few groups as they fit.
//
// Where each vector's outputs depend on that vector alone (a network in
// driving order, one driver per signal, and every character of a stretch
// of vectors 0 or 1), the stretch goes by patterns
// instead: 512 vectors in the lanes, fault-free once, then one fault at a
// time through the gates its changes reach, dropped once detected.
//
// A caller may rely on: the outcomes equal SerialFaultSimulation()'s for the
// same tables, vectors and faults; memory does not grow with the number of
// vectors; the tables are read, not changed.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <vector>

#include "faults/fault.h"
#include "faults/fault_outcome.h"
#include "io/text_input.h"
#include "network/network_tables.h"

namespace gatesim {

struct FaultSimulationProgress {
  std::uint64_t vectors = 0;      // read so far
  std::uint64_t faults_done = 0;  // whose outcome is final
  std::uint64_t faults_detected = 0;
};

struct FaultSimulationOptions {
  // Told now and then how far the simulation is; or nothing.
  std::function<void(const FaultSimulationProgress&)> progress;
  // Once *stop is non-zero the simulation ends early, within 64 vectors
  // (512 by patterns); outcomes are then those of the `vectors` simulated.
  const volatile std::sig_atomic_t* stop = nullptr;
  // Vectors read ahead at a time (tests make it small to change paths often).
  std::size_t chunk_vectors = 2048;
};

struct FaultSimulationResult {
  std::vector<FaultOutcome> outcomes;  // per fault, in the order given
  std::uint64_t vectors = 0;
  // Of `vectors`, those simulated by patterns (every character 0 or 1 in a
  // network in driving order with one driver per signal).
  std::uint64_t pattern_vectors = 0;
  bool stopped = false;
};

// Runs every vector of `in` (read as a run reads them) from the values the
// tables hold now, fault-free and with each fault of `faults` (sites of the
// tables: fault_list.h).
FaultSimulationResult SimulateFaults(NetworkTables& tables, TextInput& in,
                                     const std::vector<Fault>& faults,
                                     const FaultSimulationOptions& options = {});

}  // namespace gatesim
