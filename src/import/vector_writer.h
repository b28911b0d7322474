// Writes input vector files for the network in the tables: one character
// "0" or "1" per entry of InputNames, vectors separated by a line feed. The
// last vector has no line feed after it, so a run reads exactly the vectors
// written (a final line end would add one with every input undefined).
//
// Random vectors come from a 64-bit Mersenne Twister seeded with the seed,
// its bits taken in order, so a seed gives the same file everywhere.
// Exhaustive vectors count from all 0s to all 1s with the first input as
// the most significant bit, as the rows of a truth table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/file_error.h"

namespace gatesim {

// More inputs than this would make exhaustive files of gigabytes.
inline constexpr std::size_t kMaxExhaustiveInputs = 20;

// `count` random vectors of `width` characters into the file at `path`
// (created or emptied). A count of 0 writes an empty file, which a run
// reads as one vector with every input undefined.
FileStatus WriteRandomVectors(const std::string& path, std::size_t width, std::uint64_t count,
                              std::uint64_t seed);

// All 2^width vectors into the file at `path`. Refused, with the file left
// untouched, when width exceeds kMaxExhaustiveInputs.
FileStatus WriteExhaustiveVectors(const std::string& path, std::size_t width);

}  // namespace gatesim
