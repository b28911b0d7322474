// Parallel-pattern single-fault: where each vector's outputs depend on that
// vector alone, 512 vectors go in the lanes at once, fault-free once, then
// one fault at a time through the gates its changes reach.
//
// That holds for a vector whose every character is 0 or 1 in a network in
// driving order (network/driving_order.h) where every signal has at most
// one driver: such a vector leaves every signal as one pass from the values
// before the run gives (a gate ready now is ready in every such vector; one
// that is not keeps the value it started with, or the vector's for an input
// name).
//
// A caller may rely on: RunBlock() writes a fault's outcome at its first
// detection in the block (a fault detected before is passed over) or, for
// a fault not yet possibly detected, at its first possible detection.
#pragma once

#include <cstdint>
#include <vector>

#include "faults/fault_lanes.h"
#include "faults/fault_outcome.h"

namespace gatesim::fault_lanes {

class PatternFaults {
 public:
  // Whether vectors of 0 and 1 may go by patterns in `network`, which is in
  // driving order or not.
  static bool Apply(const CompiledNetwork& network, bool in_driving_order);

  // Only where Apply() holds. `outcomes` (per fault of the list) is where
  // results go; both it and `lanes` must outlive this.
  PatternFaults(const FaultLanes& lanes, std::vector<FaultOutcome>& outcomes);

  // `count` (up to kGroupLanes) vectors of 0 and 1, one value per input name
  // each, the first of them vector `first_vector` of the file (from 1).
  void RunBlock(const std::int8_t* vectors, std::size_t count, std::uint64_t first_vector);

 private:
  void SimulateOneFault(std::size_t f, const Word& lanes, std::uint64_t first_vector);

  const FaultLanes& lanes_;
  std::vector<FaultOutcome>& outcomes_;
  std::vector<std::vector<std::uint32_t>> readers_;  // per signal: gates of the program
  std::vector<std::uint32_t> branch_gate_;           // per branch word: its gate
  Group vectors_;                                    // fault-free lanes of the block's vectors
  Group set_;     // the words of the input names as the vectors set them
  Group faulty_;  // one fault's words
  std::vector<bool> is_input_;
  std::vector<std::uint8_t> changed_;  // per word: the faulty words differ
  std::vector<std::uint64_t> queued_;  // a bit per gate of the program
  std::vector<std::uint32_t> touched_;
};

}  // namespace gatesim::fault_lanes
