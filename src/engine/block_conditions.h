// What the values at the start of a block say about the network, for
// ParallelEvaluator: which gates can run at all during the block (the live
// gates), which signals can change, and the two ways a gate can read a value
// that the order of the list makes depend on an earlier vector or pass.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/compiled_network.h"

namespace gatesim {

inline constexpr std::uint32_t kNoGate = UINT32_MAX;

struct Liveness {
  std::vector<bool> live;                       // per gate
  std::vector<bool> defined;                    // per signal, after the live gates
  std::vector<bool> dynamic;                    // per signal: may change within a block
  std::vector<bool> is_input;                   // per signal: in InputNames
  std::vector<std::uint32_t> last_live_driver;  // per signal, or kNoGate
  std::vector<std::uint32_t> live_drivers;      // per signal: how many live gates drive it
  // Read by some gate before any live gate drove it: its vector value counts.
  std::vector<bool> read_from_vector;
};

// In list order, a gate of a known type is live when each of its inputs is
// an input name, is driven by an earlier live gate, or holds a defined value.
Liveness FindLiveGates(const CompiledNetwork& network, const std::vector<std::int8_t>& values);

// Some gate reads a signal that is not an input name and that a live gate
// after it drives: the reader sees the previous vector's value.
bool HasStaleRead(const CompiledNetwork& network, const Liveness& liveness);

// Some live gate reads an input name that a live gate after it drives: the
// first pass sees the vector's value, a second pass would see that gate's.
bool ReadsInputNameBeforeLiveDriver(const CompiledNetwork& network, const Liveness& liveness);

}  // namespace gatesim
