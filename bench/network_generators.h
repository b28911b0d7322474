// Generated networks for the benchmarks, as description text in driving
// order unless said otherwise. Every generator is deterministic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "network/network_tables.h"

namespace gatesim::bench {

struct GeneratedNetwork {
  std::string description;
  std::size_t primary_inputs = 0;  // the first entries of InputNames
};

// An n x n array multiplier of and, xor and or gates: inputs a0.., b0..,
// outputs the 2n product bits.
GeneratedNetwork ArrayMultiplier(int n);

// `length` inverters in a chain, listed from the last to the first, so that
// each gate reads a value the previous pass left.
GeneratedNetwork ReverseChain(int length);

// `gates` gates in layers of about `width`, each reading one to three
// signals of earlier layers; 64 inputs, the last layer's gates as outputs.
GeneratedNetwork RandomLayered(int gates, int width, std::uint64_t seed);

// Loads the network and keeps only the primary inputs in InputNames, as a
// compact description would: a vector then holds exactly those.
NetworkTables LoadWithPrimaryInputs(const GeneratedNetwork& network);

// `count` random vectors of `width` characters, each ended by a line feed.
std::string RandomVectors(std::size_t width, std::size_t count, std::uint64_t seed);

}  // namespace gatesim::bench
