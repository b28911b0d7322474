/*
 * Simulates many faulty copies of the network at once, one bit lane per fault, and records the
 * first vector that shows a fault. Start() must come first: it fills the groups with the faults
 * still undetected and brings them and the fault-free values to the same state. RunStretch() then
 * evaluates the fault-free network over the whole stretch and replays the vectors in the groups,
 * comparing outputs after each one. Detection clears a lane's live bit, and repacking between
 * batches closes the gaps.
 */
#include "faults/fault_groups.h"

#include <algorithm>

#include "engine/compiled_evaluation.h"

namespace gatesim::fault_lanes {
namespace {

using LaneOf = std::pair<std::uint32_t, std::uint32_t>;  // group, lane

// The values of the lanes `moved` of `groups` into `group`'s lanes from 0,
// a word at a time, so that every word is read and written once.
void MoveLanes(const std::vector<Group>& groups, const LaneOf* moved, std::size_t count,
               Group& group, std::size_t words) {
  // k is the lane written and moved[k] the lane read: source lane 130 is bit 2 of word 2. Lanes
  // from count on keep what NewGroup() gave them.
  for (std::size_t word = 0; word < words; ++word) {
    for (std::size_t k = 0; k < count; ++k) {
      const Group& from = groups[moved[k].first];
      const std::size_t at = word * W + moved[k].second / 64, shift = moved[k].second % 64;
      const std::size_t to = word * W + k / 64;
      const std::uint64_t bit = std::uint64_t{1} << (k % 64);
      group.value[to] = (group.value[to] & ~bit) | (((from.value[at] >> shift) & 1) * bit);
      group.defined[to] = (group.defined[to] & ~bit) | (((from.defined[at] >> shift) & 1) * bit);
    }
  }
}

}  // namespace

FaultGroups::FaultGroups(const FaultLanes& lanes, std::vector<FaultOutcome>& outcomes)
    : lanes_(lanes), outcomes_(outcomes), fault_free_(lanes.initial) {}

void FaultGroups::Start(const std::vector<std::int8_t>& last_vector) {
  const CompiledNetwork& network = lanes_.network;
  fault_free_ = lanes_.initial;
  if (!last_vector.empty()) {
    for (std::size_t i = 0; i < last_vector.size(); ++i) {
      fault_free_[network.input_signals[i]] = last_vector[i];
    }
    EvaluateCompiled(network, fault_free_);
  }
  groups_.clear();
  std::vector<std::uint32_t> faults;
  for (std::uint32_t f = 0; f < lanes_.sites.size(); ++f) {
    // A possibly detected fault goes in again, since a later vector may still detect it.
    if (outcomes_[f].status == FaultStatus::kDetected) continue;
    faults.push_back(f);
    if (faults.size() == kGroupLanes) groups_.push_back(NewGroup(lanes_, faults)), faults.clear();
  }
  if (!faults.empty()) groups_.push_back(NewGroup(lanes_, faults));
  if (last_vector.empty()) return;
  // This brings the lanes to the state fault_free_ reached above; no outputs are compared, so it
  // records no outcome.
  for (Group& group : groups_) RunVector(group, last_vector.data());
}

void FaultGroups::RunStretch(const std::int8_t* vectors, std::size_t count, std::uint64_t before,
                             const Pause& pause) {
  const CompiledNetwork& network = lanes_.network;
  const std::size_t inputs = network.input_signals.size();
  const std::size_t outputs = network.output_signals.size();
  fault_free_outputs_.clear();
  for (std::size_t k = 0; k < count; ++k) {
    const std::int8_t* vector = vectors + k * inputs;
    for (std::size_t i = 0; i < inputs; ++i) fault_free_[network.input_signals[i]] = vector[i];
    EvaluateCompiled(network, fault_free_);
    for (std::uint32_t o : network.output_signals) fault_free_outputs_.push_back(fault_free_[o]);
  }
  // A few vectors at a time, so that the faults still to simulate move
  // into fewer groups soon after the others are detected.
  constexpr std::size_t kBetweenRepacks = 64;
  for (std::size_t first = 0; first < count; first += kBetweenRepacks) {
    const std::size_t n = std::min(kBetweenRepacks, count - first);
    for (Group& group : groups_) {
      RunVectors(group, vectors + first * inputs, fault_free_outputs_.data() + first * outputs, n,
                 before + first);
    }
    Repack();
    // The groups stand at this vector, but fault_free_ has already run to the end of the stretch,
    // so after an early stop Start() has to come before another stretch.
    if (pause(before + first + n)) return;
  }
}

// Sets one vector's values in every lane and runs passes lane by lane.
void FaultGroups::RunVector(Group& group, const std::int8_t* vector) {
  const CompiledNetwork& network = lanes_.network;
  for (std::size_t i = 0; i < network.input_signals.size(); ++i) {
    const std::uint32_t s = network.input_signals[i];
    Word v, d;
    for (std::size_t w = 0; w < W; ++w) {
      v[w] = vector[i] == 1 ? kAllLanes : 0;
      d[w] = vector[i] == kUndefined ? 0 : kAllLanes;
    }
    // Without this the vector would overwrite a stem fault on an input.
    Force(group, s, v, d);
    StoreLanes<W>(&group.value[s * W], v);
    StoreLanes<W>(&group.defined[s * W], d);
  }
  std::uint64_t active[W];
  std::copy_n(group.live, W, active);
  for (;;) {
    std::uint64_t newly[W] = {};
    RunPass(lanes_.program, network.pins.data(), group, active, newly);
    std::uint64_t any = 0;
    for (std::size_t w = 0; w < W; ++w) {
      std::uint64_t all_defined = kAllLanes;
      for (std::uint32_t o : network.output_signals) all_defined &= group.defined[o * W + w];
      // A lane goes on only if this pass defined a signal in it and some output is still
      // undefined, so the loop ends at the latest when no signal is left to define. A lane whose
      // outputs stayed defined from an earlier vector takes one pass.
      active[w] &= newly[w] & ~all_defined;
      any |= active[w];
    }
    if (any == 0) break;
  }
}

void FaultGroups::RunVectors(Group& group, const std::int8_t* vectors,
                             const std::int8_t* fault_free, std::size_t count,
                             std::uint64_t before) {
  const std::size_t inputs = lanes_.network.input_signals.size();
  const std::size_t outputs = lanes_.network.output_signals.size();
  for (std::size_t k = 0; k < count; ++k) {
    bool any_live = false;
    for (std::size_t w = 0; w < W; ++w) any_live |= group.live[w] != 0;
    if (!any_live) return;
    RunVector(group, vectors + k * inputs);
    // Vectors count from 1 over the whole file: with before at 64, k = 0 is vector 65.
    Compare(group, fault_free + k * outputs, before + k + 1);
  }
}

void FaultGroups::Compare(Group& group, const std::int8_t* fault_free, std::uint64_t vector) {
  const std::vector<std::uint32_t>& outputs = lanes_.network.output_signals;
  for (std::size_t w = 0; w < W; ++w) {
    if (group.live[w] == 0) continue;
    std::uint64_t detected = 0, possible = 0;
    for (std::size_t o = 0; o < outputs.size(); ++o) {
      const std::uint64_t v = group.value[outputs[o] * W + w],
                          d = group.defined[outputs[o] * W + w];
      if (fault_free[o] == kUndefined) {
        possible |= d;
      } else {
        // The xor gives the lanes that differ: against a fault-free 1, a lane at 0 yields 1.
        // Undefined lanes are masked out and count as possible below.
        detected |= d & (v ^ (fault_free[o] == 1 ? kAllLanes : 0));
        possible |= ~d;
      }
    }
    // Unused lanes hold kNone in lane_fault, so masking with live also keeps them from indexing
    // outcomes_.
    detected &= group.live[w];
    possible &= group.live[w] & ~detected;
    for (std::uint64_t bits = detected; bits != 0; bits &= bits - 1) {
      const std::uint32_t f = group.lane_fault[w * 64 + __builtin_ctzll(bits)];
      outcomes_[f] = {FaultStatus::kDetected, vector};
    }
    group.live[w] &= ~detected;
    for (std::uint64_t bits = possible; bits != 0; bits &= bits - 1) {
      const std::uint32_t f = group.lane_fault[w * 64 + __builtin_ctzll(bits)];
      // The first possible detection keeps its vector number, and its lane stays live so that a
      // detection can still replace it.
      if (outcomes_[f].status == FaultStatus::kUndetected) {
        outcomes_[f] = {FaultStatus::kPossiblyDetected, vector};
      }
    }
  }
}

// Moves the lanes of faults not yet detected, with their values, into as
// few groups as they fit, when that saves a group.
void FaultGroups::Repack() {
  std::vector<LaneOf> live;
  for (std::uint32_t g = 0; g < groups_.size(); ++g) {
    for (std::uint32_t lane = 0; lane < kGroupLanes; ++lane) {
      if ((groups_[g].live[lane / 64] >> (lane % 64)) & 1) live.emplace_back(g, lane);
    }
  }
  // Rounds up: 600 live lanes in three groups need (600 + 511) / 512 = 2, so they move; with none
  // live, groups_ becomes empty.
  const std::size_t needed = (live.size() + kGroupLanes - 1) / kGroupLanes;
  if (needed >= groups_.size()) return;
  std::vector<Group> packed;
  for (std::size_t first = 0; first < live.size(); first += kGroupLanes) {
    const std::size_t end = std::min(live.size(), first + kGroupLanes);
    std::vector<std::uint32_t> faults;
    for (std::size_t k = first; k < end; ++k) {
      faults.push_back(groups_[live[k].first].lane_fault[live[k].second]);
    }
    Group group = NewGroup(lanes_, faults);
    // NewGroup() sets up the forces but starts from the initial values, so the state reached so
    // far has to be copied over them.
    MoveLanes(groups_, live.data() + first, end - first, group, lanes_.program.words);
    packed.push_back(std::move(group));
  }
  groups_ = std::move(packed);
}

}  // namespace gatesim::fault_lanes
