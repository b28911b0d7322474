// Turns the characters of a block of vectors into words, one per input
// position and 64 vectors: in the value word bit k is bit 0 of vector k's
// character at that position ("1" gives 1, "0" gives 0), in the definedness
// word it says whether that character is "0" or "1". A row of up to 64
// characters at a time (row_bits.h) and a 64 x 64 bit transpose, instead of
// 64 strided byte reads per word. WriteDigitColumns() does the reverse for
// output lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/row_bits.h"

namespace gatesim {

struct DecodedColumns {
  // Word w of position p at [w * positions + p].
  std::vector<std::uint64_t> value, defined;
};

// `bytes` holds 64 * `words` vectors of `positions` characters plus one
// more each (`positions` + 1 apart); nothing beyond them is read.
void DecodeColumns(const char* bytes, std::size_t positions, std::size_t words, DecodedColumns& out,
                   RowPath path = BestRowPath());

// The other way: writes bit k of words[i] (i < count <= 64) as "0" or "1"
// at lines + k * line_length + i, for the 64 lines k.
void WriteDigitColumns(const std::uint64_t* words, std::size_t count, char* lines,
                       std::size_t line_length, RowPath path = BestRowPath());

}  // namespace gatesim
