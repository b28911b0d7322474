/*
 * Packs 64 rows of up to 64 characters "0" or "1" into 64-bit words, writes such words out as
 * characters again, and flips a block between a word per row and a word per column. Reading puts
 * the low bit of character i of row k into bit i of word k; the transposition moves it to bit k of
 * word i, and a second one undoes the first. Each job exists in plain 64-bit arithmetic, up to
 * eight characters a step, and, where the compiler and target allow, in AVX-512, a whole row a
 * step. The `path` the caller passes picks between them.
 */
#include "engine/row_bits.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define GATESIM_HAS_AVX512_ROWS 1
#endif

namespace gatesim {
namespace {

constexpr std::uint64_t kBytes01 = 0x0101010101010101ull;
constexpr std::uint64_t kBytes7F = 0x7F7F7F7F7F7F7F7Full;

// Bit 0 of each of the 8 bytes of `x`, byte i to bit i.
constexpr std::uint64_t GatherLowBits(std::uint64_t x) {
  // The multiplier has a bit at 56 - 7i for each byte i, so that byte's bit, at 8i, lands at 56 +
  // i. No two partial products share a position, so no carry disturbs the top byte. Bytes 1, 0, 1
  // and five zeros give 5.
  return ((x & kBytes01) * 0x0102040810204080ull) >> 56;
}

// 1 in bit 0 of each byte that is "0" or "1" (0x30 or 0x31).
constexpr std::uint64_t BinaryDigits(std::uint64_t x) {
  const std::uint64_t off = (x & ~kBytes01) ^ (0x30 * kBytes01);
  // Adding 0x7F carries into bit 7 unless the low seven bits are zero, and never into the next
  // byte, as the sum is at most 0xFE; or-ing `off` catches a byte with only bit 7 set. For "-"
  // (0x2D) `off` is 0x1C, the sum 0x9B, and the result 0.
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
  // Seven bytes go as 4 at offset 0, 2 at 4 and 1 at 6.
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

// Returns true when some character is neither "0" nor "1"; such a character still leaves its low
// bit in the word, so "-" reads as 1. `count` must not exceed 64, the bits of a row's word.
bool BaselineValues(const char* first_row, std::size_t stride, std::size_t count,
                    std::uint64_t* rows) {
  std::uint64_t odd = 0;
  for (std::size_t k = 0; k < 64; ++k) {
    const char* row = first_row + k * stride;
    std::uint64_t value = 0;
    for (std::size_t at = 0; at < count; at += 8) {
      const std::uint64_t x = Chunk(row, at, count);
      value |= GatherLowBits(x) << at;
      // Differences are gathered over the whole block and tested once, which keeps the loop free
      // of a branch per character. The filler from Chunk() adds nothing here.
      odd |= (x & ~kBytes01) ^ (0x30 * kBytes01);
    }
    rows[k] = value;
  }
  return odd != 0;
}

// Filler characters count as digits: with a `count` of 10, bits 10 to 15 of each word come out
// set.
void BaselineDefined(const char* first_row, std::size_t stride, std::size_t count,
                     std::uint64_t* rows) {
  for (std::size_t k = 0; k < 64; ++k) {
    const char* row = first_row + k * stride;
    std::uint64_t defined = 0;
    for (std::size_t at = 0; at < count; at += 8) {
      defined |= GatherLowBits(BinaryDigits(Chunk(row, at, count))) << at;
    }
    rows[k] = defined;
  }
}

// The 8 characters "0"/"1" of each byte value, bit i as character i.
constexpr auto kDigitBytes = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    for (unsigned i = 0; i < 8; ++i) {
      // Character i goes into byte i counted from the low end, which is memory order on a
      // little-endian machine: 5 becomes "10100000".
      table[b] |= static_cast<std::uint64_t>('0' + ((b >> i) & 1)) << (8 * i);
    }
  }
  return table;
}();

// Writes exactly `count` characters per line, so whatever else the line holds, such as its line
// end, stays.
void BaselineDigits(const std::uint64_t* rows, std::size_t count, char* lines,
                    std::size_t line_length) {
  for (std::size_t k = 0; k < 64; ++k) {
    char* line = lines + k * line_length;
    for (std::size_t at = 0; at < count; at += 8) {
      const auto* digits = reinterpret_cast<const char*>(&kDigitBytes[(rows[k] >> at) & 0xFF]);
      CopyShort(line + at, digits, std::min<std::size_t>(8, count - at));
    }
  }
}

// Swaps ever smaller squares across the diagonal, in place: for j of 32, the upper half of row k
// with the lower half of row k + 32, then the same with 16 down to 1. The mask selects the columns
// whose index has bit j clear.
void BaselineTranspose(std::uint64_t* a) {
  std::uint64_t mask = 0x00000000FFFFFFFFull;
  for (int j = 32; j != 0; j >>= 1, mask ^= mask << j) {
    // Steps through the rows with bit j clear, each the upper row of a pair: for j of 16, row 15
    // is followed by 32.
    for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
      const std::uint64_t t = ((a[k] >> j) ^ a[k | j]) & mask;
      a[k] ^= t << j;
      a[k | j] ^= t;
    }
  }
}

#ifdef GATESIM_HAS_AVX512_ROWS
// Masked loads and stores touch only the bytes of the row: the others are
// neither read (no fault either) nor written.
#define GATESIM_AVX512_ROWS __attribute__((target("avx512f,avx512bw")))

GATESIM_AVX512_ROWS __mmask64 RowMask(std::size_t count) {
  // Shifting a 64-bit value by 64 is undefined, so a full row needs its own case. A `count` of 10
  // gives 0x3FF.
  return count >= 64 ? ~__mmask64{0} : (__mmask64{1} << count) - 1;
}

GATESIM_AVX512_ROWS bool Avx512Values(const char* first_row, std::size_t stride, std::size_t count,
                                      std::uint64_t* rows) {
  const __mmask64 keep = RowMask(count);
  const __m512i ones = _mm512_set1_epi8(1), high = _mm512_set1_epi8(static_cast<char>(0xFE));
  const __m512i zero_digit = _mm512_set1_epi8('0');
  __mmask64 odd = 0;
  for (std::size_t k = 0; k < 64; ++k) {
    const __m512i x = _mm512_maskz_loadu_epi8(keep, first_row + k * stride);
    rows[k] = _mm512_test_epi8_mask(x, ones);
    // The load zeroes the bytes past the row, which would differ from "0"; comparing under `keep`
    // leaves them out.
    odd |= _mm512_mask_cmpneq_epi8_mask(keep, _mm512_and_si512(x, high), zero_digit);
  }
  return odd != 0;
}

GATESIM_AVX512_ROWS void Avx512Defined(const char* first_row, std::size_t stride, std::size_t count,
                                       std::uint64_t* rows) {
  const __mmask64 keep = RowMask(count);
  const __m512i high = _mm512_set1_epi8(static_cast<char>(0xFE));
  const __m512i zero_digit = _mm512_set1_epi8('0');
  for (std::size_t k = 0; k < 64; ++k) {
    const __m512i x = _mm512_maskz_loadu_epi8(keep, first_row + k * stride);
    rows[k] = _mm512_mask_cmpeq_epi8_mask(keep, _mm512_and_si512(x, high), zero_digit);
  }
}

GATESIM_AVX512_ROWS void Avx512Digits(const std::uint64_t* rows, std::size_t count, char* lines,
                                      std::size_t line_length) {
  const __mmask64 keep = RowMask(count);
  const __m512i zero = _mm512_set1_epi8('0'), one = _mm512_set1_epi8('1');
  for (std::size_t k = 0; k < 64; ++k) {
    _mm512_mask_storeu_epi8(lines + k * line_length, keep,
                            _mm512_mask_blend_epi8(rows[k], zero, one));
  }
}

// The baseline's six rounds on eight registers of eight rows: rows k and
// k + j, for j of 32, 16 and 8, sit in the same lane of two registers; for
// 4, 2 and 1 they sit in one register, and a lane exchange brings each
// row's partner beside it.
using Rows8 [[gnu::vector_size(64)]] = std::uint64_t;

// One round step of BaselineTranspose() on eight row pairs at once.
GATESIM_AVX512_ROWS inline void ExchangeRegisters(Rows8& low, Rows8& high, int j,
                                                  std::uint64_t mask) {
  const Rows8 t = ((low >> j) ^ high) & mask;
  low ^= t << j;
  high ^= t;
}

// The zero-masking form: the plain one trips GCC 12's uninitialized-value
// warning inside its own header.
GATESIM_AVX512_ROWS inline Rows8 Permuted(const Rows8& x, const Rows8& lanes) {
  return reinterpret_cast<Rows8>(_mm512_maskz_permutexvar_epi64(
      0xFF, reinterpret_cast<__m512i>(lanes), reinterpret_cast<__m512i>(x)));
}

// `partner` names for each lane the lane j away. The lower row of a pair takes its own difference
// shifted up; the upper row takes the one computed in its partner's lane.
GATESIM_AVX512_ROWS inline void ExchangeLanes(Rows8& x, int j, std::uint64_t mask,
                                              const Rows8& partner, const Rows8& low_lanes) {
  const Rows8 t = ((x >> j) ^ Permuted(x, partner)) & mask;  // right where lanes pair upward
  x ^= ((t << j) & low_lanes) | (Permuted(t, partner) & ~low_lanes);
}

GATESIM_AVX512_ROWS void Avx512Transpose(std::uint64_t* a) {
  Rows8 r[8];
  std::memcpy(r, a, sizeof r);
  // Register i holds rows 8i to 8i + 7, so registers 4, 2 and 1 apart hold rows 32, 16 and 8
  // apart.
  for (int i = 0; i < 4; ++i) ExchangeRegisters(r[i], r[i + 4], 32, 0x00000000FFFFFFFFull);
  for (int i : {0, 1, 4, 5}) ExchangeRegisters(r[i], r[i + 2], 16, 0x0000FFFF0000FFFFull);
  for (int i : {0, 2, 4, 6}) ExchangeRegisters(r[i], r[i + 1], 8, 0x00FF00FF00FF00FFull);
  const Rows8 by4 = {4, 5, 6, 7, 0, 1, 2, 3}, by2 = {2, 3, 0, 1, 6, 7, 4, 5},
              by1 = {1, 0, 3, 2, 5, 4, 7, 6};
  const std::uint64_t all = ~std::uint64_t{0};
  const Rows8 low4 = {all, all, all, all, 0, 0, 0, 0}, low2 = {all, all, 0, 0, all, all, 0, 0},
              low1 = {all, 0, all, 0, all, 0, all, 0};
  for (Rows8& x : r) {
    ExchangeLanes(x, 4, 0x0F0F0F0F0F0F0F0Full, by4, low4);
    ExchangeLanes(x, 2, 0x3333333333333333ull, by2, low2);
    ExchangeLanes(x, 1, 0x5555555555555555ull, by1, low1);
  }
  std::memcpy(a, r, sizeof r);
}
#endif

}  // namespace

// The processor is asked once, on the first call. AVX-512BW includes AVX-512F, so one test covers
// both features the row functions are compiled for.
RowPath BestRowPath() {
#ifdef GATESIM_HAS_AVX512_ROWS
  static const RowPath best =
      __builtin_cpu_supports("avx512bw") ? RowPath::kAvx512 : RowPath::kBaseline;
  return best;
#else
  return RowPath::kBaseline;
#endif
}

// kAvx512 may be passed only on a processor that has it, as BestRowPath() reports; nothing is
// checked here. In a build without the AVX-512 functions the baseline runs whatever `path` says.
bool ReadRowValues(RowPath path, const char* first_row, std::size_t stride, std::size_t count,
                   std::uint64_t* rows) {
#ifdef GATESIM_HAS_AVX512_ROWS
  if (path == RowPath::kAvx512) return Avx512Values(first_row, stride, count, rows);
#endif
  return BaselineValues(first_row, stride, count, rows);
}

void ReadRowDefined(RowPath path, const char* first_row, std::size_t stride, std::size_t count,
                    std::uint64_t* rows) {
#ifdef GATESIM_HAS_AVX512_ROWS
  if (path == RowPath::kAvx512) return Avx512Defined(first_row, stride, count, rows);
#endif
  BaselineDefined(first_row, stride, count, rows);
}

void TransposeRows(RowPath path, std::uint64_t* rows) {
#ifdef GATESIM_HAS_AVX512_ROWS
  if (path == RowPath::kAvx512) return Avx512Transpose(rows);
#endif
  BaselineTranspose(rows);
}

void WriteRowDigits(RowPath path, const std::uint64_t* rows, std::size_t count, char* lines,
                    std::size_t line_length) {
#ifdef GATESIM_HAS_AVX512_ROWS
  if (path == RowPath::kAvx512) return Avx512Digits(rows, count, lines, line_length);
#endif
  BaselineDigits(rows, count, lines, line_length);
}

}  // namespace gatesim
