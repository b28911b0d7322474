// The byte work of the block codec, one tile of 64 rows of up to 64
// characters at a time: bit 0 of each character, whether each character is
// "0" or "1", bits back to "0"/"1" characters, and the 64 x 64 bit
// transpose between rows and columns. With AVX-512BW (chosen
// when the program starts, if the processor has it) a row is one masked load
// and one compare; the baseline takes eight characters per multiplication.
//
// A caller may rely on:
// - both paths give the same bits and characters;
// - nothing outside a row's `count` characters is read or written.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gatesim {

enum class RowPath { kBaseline, kAvx512 };

// kAvx512 when the processor has AVX-512BW, else kBaseline.
RowPath BestRowPath();

// rows[k] gets, in bit j, bit 0 of character j of row k (the `count` <= 64
// characters from first_row + k * stride), for the 64 rows k. Returns
// whether some character is neither "0" nor "1".
bool ReadRowValues(RowPath path, const char* first_row, std::size_t stride, std::size_t count,
                   std::uint64_t* rows);

// rows[k] gets, in bit j, whether character j of row k is "0" or "1"; bits
// from `count` on are unspecified.
void ReadRowDefined(RowPath path, const char* first_row, std::size_t stride, std::size_t count,
                    std::uint64_t* rows);

// Exchanges bit j of rows[i] with bit i of rows[j], for the 64 rows.
void TransposeRows(RowPath path, std::uint64_t* rows);

// Writes bit j of rows[k] as "0" or "1" at lines + k * line_length + j, for
// j < count <= 64 and the 64 rows k.
void WriteRowDigits(RowPath path, const std::uint64_t* rows, std::size_t count, char* lines,
                    std::size_t line_length);

}  // namespace gatesim
