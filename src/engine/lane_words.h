// Operations on words that hold one bit per vector of a block (lane k is bit
// k % 64 of word k / 64): the four gate rules applied to whole words, and the
// forward fill that gives, lane by lane, the value a signal holds after each
// vector when only some vectors stored into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "network/gate_types.h"

namespace gatesim {

inline constexpr std::uint64_t kAllLanes = ~std::uint64_t{0};

// A signal holds up to this many words per block: 512 vectors, which one
// AVX-512 instruction, two AVX2 ones or four SSE2 ones take at once.
inline constexpr std::size_t kMaxWords = 8;

// The engine keeps value words and definedness words in two arrays of the
// same shape, a signal's words right after the previous signal's: the
// two-valued program then touches only the value array. How many words a
// signal has is chosen per network (WordsPerSignal() in
// parallel_evaluator.h).

// The hot loops are compiled for AVX-512, AVX2 and the baseline, and the
// processor picks at start-up (GCC's function multiversioning); the fixed
// word counts let the compiler use the widest registers there are.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define GATESIM_TARGET_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define GATESIM_TARGET_CLONES
#endif

// Every rule is one of three folds of two words, possibly inverted;
// selecting with masks avoids a branch per gate.
struct RuleMasks {
  std::uint64_t all, any, parity, invert;
};

// "not" is NAND; a rule folds further inputs as "and" until its last one.
inline const RuleMasks& MasksOf(GateType type) {
  // Indexed by GateType, in the order of kGateTypeNames.
  static constexpr RuleMasks kMasks[] = {
      {kAllLanes, 0, 0, kAllLanes},  // not: NAND
      {0, kAllLanes, 0, 0},          // or
      {kAllLanes, 0, 0, 0},          // and
      {0, 0, kAllLanes, 0},          // xor
  };
  static_assert(std::size(kMasks) == kGateTypeCount);
  static_assert(GateTypeName(GateType::kNot) == "not" && GateTypeName(GateType::kOr) == "or" &&
                GateTypeName(GateType::kAnd) == "and" && GateTypeName(GateType::kXor) == "xor");
  return kMasks[static_cast<int>(type)];
}

struct LaneValues {
  std::uint64_t value, defined;
};

// A signal stored `stored` in the lanes of `fired` and kept its value in the
// others: in lane k it then holds the value of the last lane <= k that
// fired, or, when none did, the value it had before lane 0 (`before`, as
// bit 0 of each word). Six doubling steps instead of 64 single ones.
constexpr LaneValues FillForward(std::uint64_t fired, std::uint64_t stored, LaneValues before) {
  if (fired == kAllLanes) return {stored, kAllLanes};
  std::uint64_t seen = fired, value = stored & fired;
  for (int shift = 1; shift < 64; shift <<= 1) {
    value |= (value << shift) & ~seen;
    seen |= seen << shift;
  }
  const std::uint64_t unseen = ~seen;
  return {value | (unseen & (0 - (before.value & 1))),
          seen | (unseen & (0 - (before.defined & 1)))};
}

// W words as one vector value (GCC's and Clang's vector extension), so that
// the hot loops stay in the widest registers there are. Passed by reference:
// the registers a vector value would be passed in differ between the
// instruction sets a function may be compiled for.
template <std::size_t W>
using Lanes [[gnu::vector_size(8 * W)]] = std::uint64_t;

template <std::size_t W>
[[gnu::always_inline]] inline void LoadLanes(Lanes<W>& lanes, const std::uint64_t* words) {
  std::memcpy(&lanes, words, sizeof lanes);
}

template <std::size_t W>
[[gnu::always_inline]] inline void StoreLanes(std::uint64_t* words, const Lanes<W>& lanes) {
  std::memcpy(words, &lanes, sizeof lanes);
}

template <std::size_t W>
[[gnu::always_inline]] inline bool AllLanes(const Lanes<W>& lanes) {
  const Lanes<W> missing = ~lanes;
  std::uint64_t any = 0;
  for (std::size_t w = 0; w < W; ++w) any |= missing[w];
  return any == 0;
}

// result = rule(a, b) in every lane.
template <std::size_t W>
[[gnu::always_inline]] inline void ApplyLanes(Lanes<W>& result, const RuleMasks& m,
                                              const Lanes<W>& a, const Lanes<W>& b) {
  result = (((a & b) & m.all) | ((a | b) & m.any) | ((a ^ b) & m.parity)) ^ m.invert;
}

// The last lane of a word, as the `before` of the next word.
constexpr LaneValues LastLane(std::uint64_t value, std::uint64_t defined) {
  return {value >> 63, defined >> 63};
}

}  // namespace gatesim
