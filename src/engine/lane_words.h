// Operations on words that hold one bit per vector of a block (lane k is bit
// k): the four gate rules applied to whole words, and the forward fill that
// gives, lane by lane, the value a signal holds after each vector when only
// some vectors stored into it.
#pragma once

#include <cstdint>
#include <iterator>

#include "network/gate_types.h"

namespace gatesim {

inline constexpr std::uint64_t kAllLanes = ~std::uint64_t{0};

// rule(a, b) in every lane. "not" is NAND; a rule folds further inputs as
// "and" until its last one. Every rule is one of three folds, possibly
// inverted; selecting with masks avoids a branch per call.
inline std::uint64_t ApplyWordRule(GateType type, std::uint64_t a, std::uint64_t b) {
  struct Select {
    std::uint64_t all, any, parity, invert;
  };
  // Indexed by GateType, in the order of kGateTypeNames.
  static constexpr Select kSelect[] = {
      {kAllLanes, 0, 0, kAllLanes},  // not: NAND
      {0, kAllLanes, 0, 0},          // or
      {kAllLanes, 0, 0, 0},          // and
      {0, 0, kAllLanes, 0},          // xor
  };
  static_assert(std::size(kSelect) == kGateTypeCount);
  static_assert(GateTypeName(GateType::kNot) == "not" && GateTypeName(GateType::kOr) == "or" &&
                GateTypeName(GateType::kAnd) == "and" && GateTypeName(GateType::kXor) == "xor");
  const Select& select = kSelect[static_cast<int>(type)];
  return (((a & b) & select.all) | ((a | b) & select.any) | ((a ^ b) & select.parity)) ^
         select.invert;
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

}  // namespace gatesim
