/*
 * Converts between text laid out vector by vector and words laid out position by position, in
 * tiles of 64 by 64 bits. Decoding reads a tile's rows into words and then transposes them;
 * writing digits transposes first and then writes rows.
 */
#include "engine/column_decoder.h"

#include <algorithm>

namespace gatesim {

void WriteDigitColumns(const std::uint64_t* words, std::size_t count, char* lines,
                       std::size_t line_length, RowPath path) {
  // The transpose takes all 64 words, so a narrower tile is padded with zeros.
  std::uint64_t rows[64] = {};
  std::copy_n(words, count, rows);
  TransposeRows(path, rows);
  WriteRowDigits(path, rows, count, lines, line_length);
}

namespace {

// One tile of 64 vectors by up to 64 positions; nothing past a vector's
// `count` characters is read. Definedness is worked out only when some
// character is not a digit.
void DecodeTile(const char* first_row, std::size_t stride, std::size_t count, std::uint64_t* value,
                std::uint64_t* defined, RowPath path) {
  const bool odd = ReadRowValues(path, first_row, stride, count, value);
  TransposeRows(path, value);
  if (!odd) {
    std::fill_n(defined, 64, ~std::uint64_t{0});
    return;
  }
  ReadRowDefined(path, first_row, stride, count, defined);
  TransposeRows(path, defined);
}

}  // namespace

void DecodeColumns(const char* bytes, std::size_t positions, std::size_t words, DecodedColumns& out,
                   RowPath path) {
  const std::size_t stride = positions + 1;
  out.value.resize(words * positions);
  out.defined.resize(words * positions);
  std::uint64_t value[64], defined[64];
  for (std::size_t w = 0; w < words; ++w) {
    for (std::size_t first = 0; first < positions; first += 64) {
      const std::size_t count = std::min<std::size_t>(64, positions - first);
      // With 100 positions the stride is 101, so the second tile of word 1 starts at byte 64 * 101
      // + 64 = 6528 and is 36 characters wide.
      DecodeTile(bytes + w * 64 * stride + first, stride, count, value, defined, path);
      std::copy_n(value, count, out.value.begin() + w * positions + first);
      std::copy_n(defined, count, out.defined.begin() + w * positions + first);
    }
  }
}

}  // namespace gatesim
