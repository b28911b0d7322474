// Where to look for a difference: the gates of the network that best
// explain the rows where it differs from the reference, best first.
//
// A gate explains a failing row when inverting its result there makes
// every compared output right. Ranked first are gates that explain every
// failing row and whose right values are a function of their own inputs
// (no two rows with the same input values need different results), best
// of all one of the gate kinds (and, or, nand, nor, xor, xnor, not,
// buffer) on those inputs: a gate of the wrong type looks exactly so. Then
// by failing rows explained, then by rows that bear on the gate, then by
// number. Where an output is undefined in one network only, the gates that
// leave it undefined come first.
//
// A caller may rely on: only gates of the network, by number as --explain
// numbers them, at most `most` of them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/compiled_network.h"
#include "network/gate_types.h"

namespace gatesim::prove {

struct Suspect {
  std::uint32_t gate = 0;  // from 1, in GateList
  GateType type = GateType::kAnd;
  std::string output;  // its first output name
};

struct SuspectSearch {
  const CompiledNetwork* network = nullptr;
  const CompiledNetwork* reference = nullptr;
  const std::vector<std::uint32_t>* gate_numbers = nullptr;    // per compiled gate of `network`
  std::unordered_map<std::string_view, std::uint32_t> inputs;  // primary input name -> index
  std::vector<std::vector<std::uint64_t>> rows;                // [w][input index]
  // The compared outputs: signal in `network`, signal in `reference`.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> outputs;
  std::size_t most = 10;
};

std::vector<Suspect> FindSuspects(const SuspectSearch& search);

}  // namespace gatesim::prove
