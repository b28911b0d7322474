// Parallel faults: groups of up to 512 faulty copies run one vector after
// another by the literal rules in every lane (passes in list order, a gate
// only where its inputs are defined, passes until every output is defined
// or a pass defines nothing new, each lane's values persisting from vector
// to vector), compared with the fault-free outputs. Exact for every network
// and every vector file.
//
// A caller may rely on: a fault's outcome is written at its first detection
// (its lane then stops) or its first possible detection; every 64 vectors
// the lanes still running move, with their values, into as few groups as
// they fit; memory does not grow with the number of vectors.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "faults/fault_lanes.h"
#include "faults/fault_outcome.h"

namespace gatesim::fault_lanes {

class FaultGroups {
 public:
  // Told how many vectors of the file are done, every 64 vectors; true
  // stops the stretch there.
  using Pause = std::function<bool(std::uint64_t vectors)>;

  // `outcomes` (per fault of the list) is where results go; both it and
  // `lanes` must outlive this.
  FaultGroups(const FaultLanes& lanes, std::vector<FaultOutcome>& outcomes);

  // Groups of every fault not yet detected, from the values before the run,
  // then through `last_vector` (one value per input name) when it is not
  // empty: where vectors went by patterns, each left every signal as one
  // vector from the values before the run does.
  void Start(const std::vector<std::int8_t>& last_vector);

  // `count` vectors (one value per input name each) after the first
  // `before` of the file.
  void RunStretch(const std::int8_t* vectors, std::size_t count, std::uint64_t before,
                  const Pause& pause);

 private:
  void RunVector(Group& group, const std::int8_t* vector);
  void RunVectors(Group& group, const std::int8_t* vectors, const std::int8_t* fault_free,
                  std::size_t count, std::uint64_t before);
  void Compare(Group& group, const std::int8_t* fault_free, std::uint64_t vector);
  void Repack();

  const FaultLanes& lanes_;
  std::vector<FaultOutcome>& outcomes_;
  std::vector<Group> groups_;
  std::vector<std::int8_t> fault_free_;          // the fault-free values
  std::vector<std::int8_t> fault_free_outputs_;  // per vector of a stretch
};

}  // namespace gatesim::fault_lanes
