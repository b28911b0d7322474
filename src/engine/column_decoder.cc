#include "engine/column_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace gatesim {
namespace {

constexpr std::uint64_t kBytes01 = 0x0101010101010101ull;
constexpr std::uint64_t kBytes7F = 0x7F7F7F7F7F7F7F7Full;

// Bit 0 of each of the 8 bytes of `x`, byte i to bit i.
constexpr std::uint64_t GatherLowBits(std::uint64_t x) {
  return ((x & kBytes01) * 0x0102040810204080ull) >> 56;
}

// 1 in bit 0 of each byte that is "0" or "1" (0x30 or 0x31).
constexpr std::uint64_t BinaryDigits(std::uint64_t x) {
  const std::uint64_t off = (x & ~kBytes01) ^ (0x30 * kBytes01);
  const std::uint64_t nonzero = ((off & kBytes7F) + kBytes7F) | off;
  return (~nonzero >> 7) & kBytes01;
}

// Copies `n` bytes, at most 8, in fixed-size moves: no library call per row.
inline void CopyShort(void* to, const char* from, std::size_t n) {
  auto* out = static_cast<char*>(to);
  if (n == 8) {
    std::memcpy(out, from, 8);
    return;
  }
  std::size_t at = 0;
  if (n & 4) std::memcpy(out, from, 4), at = 4;
  if (n & 2) std::memcpy(out + at, from + at, 2), at += 2;
  if (n & 1) out[at] = from[at];
}

// Characters [at, at + 8) of a row of `count`, "0" in place of those past
// its end, which are never read.
std::uint64_t Chunk(const char* row, std::size_t at, std::size_t count) {
  std::uint64_t x = 0x30 * kBytes01;
  if (at + 8 <= count) {
    std::memcpy(&x, row + at, 8);
  } else {
    CopyShort(&x, row + at, count - at);
  }
  return x;
}

// Bit 0 of the `count` (at most 64) characters from `row`, 8 at a time; ors
// into `odd` the bits of characters other than "0" and "1".
std::uint64_t RowValues(const char* row, std::size_t count, std::uint64_t& odd) {
  std::uint64_t value = 0;
  for (std::size_t at = 0; at < count; at += 8) {
    const std::uint64_t x = Chunk(row, at, count);
    value |= GatherLowBits(x) << at;
    odd |= (x & ~kBytes01) ^ (0x30 * kBytes01);
  }
  return value;
}

// Whether each of the `count` characters from `row` is "0" or "1" (the
// missing ones count as "0").
std::uint64_t RowDefined(const char* row, std::size_t count) {
  std::uint64_t defined = 0;
  for (std::size_t at = 0; at < count; at += 8) {
    defined |= GatherLowBits(BinaryDigits(Chunk(row, at, count))) << at;
  }
  return defined;
}

// The 8 characters "0"/"1" of each byte value, bit i as character i.
constexpr auto kDigitBytes = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    for (unsigned i = 0; i < 8; ++i) {
      table[b] |= static_cast<std::uint64_t>('0' + ((b >> i) & 1)) << (8 * i);
    }
  }
  return table;
}();

}  // namespace

void WriteDigitColumns(const std::uint64_t* words, std::size_t count, char* lines,
                       std::size_t line_length) {
  std::uint64_t rows[64] = {};
  std::copy_n(words, count, rows);
  Transpose64(rows);
  for (std::size_t k = 0; k < 64; ++k) {
    char* line = lines + k * line_length;
    for (std::size_t at = 0; at < count; at += 8) {
      const auto* digits = reinterpret_cast<const char*>(&kDigitBytes[(rows[k] >> at) & 0xFF]);
      CopyShort(line + at, digits, std::min<std::size_t>(8, count - at));
    }
  }
}

void Transpose64(std::uint64_t* a) {
  std::uint64_t mask = 0x00000000FFFFFFFFull;
  for (int j = 32; j != 0; j >>= 1, mask ^= mask << j) {
    for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
      const std::uint64_t t = ((a[k] >> j) ^ a[k | j]) & mask;
      a[k] ^= t << j;
      a[k | j] ^= t;
    }
  }
}

namespace {

// One tile of 64 vectors by up to 64 positions; nothing past a vector's
// `count` characters is read. Definedness is worked out only when some
// character is not a digit.
void DecodeTile(const char* first_row, std::size_t stride, std::size_t count, std::uint64_t* value,
                std::uint64_t* defined) {
  std::uint64_t odd = 0;
  for (std::size_t lane = 0; lane < 64; ++lane) {
    value[lane] = RowValues(first_row + lane * stride, count, odd);
  }
  Transpose64(value);
  if (odd == 0) {
    std::fill_n(defined, 64, ~std::uint64_t{0});
    return;
  }
  for (std::size_t lane = 0; lane < 64; ++lane) {
    defined[lane] = RowDefined(first_row + lane * stride, count);
  }
  Transpose64(defined);
}

}  // namespace

void DecodeColumns(const char* bytes, std::size_t positions, std::size_t words,
                   DecodedColumns& out) {
  const std::size_t stride = positions + 1;
  out.value.resize(words * positions);
  out.defined.resize(words * positions);
  std::uint64_t value[64], defined[64];
  for (std::size_t w = 0; w < words; ++w) {
    for (std::size_t first = 0; first < positions; first += 64) {
      const std::size_t count = std::min<std::size_t>(64, positions - first);
      DecodeTile(bytes + w * 64 * stride + first, stride, count, value, defined);
      std::copy_n(value, count, out.value.begin() + w * positions + first);
      std::copy_n(defined, count, out.defined.begin() + w * positions + first);
    }
  }
}

}  // namespace gatesim
