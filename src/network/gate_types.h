// The four gate types of the description format and their names. This is
// the one list of them: the literal rules, the compiled engine's tables and
// the warnings all index or search it, and the tests check each of those
// against it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "network/network_tables.h"

namespace gatesim {

// In the order of kGateTypeNames; the engine's tables are indexed by it.
enum class GateType { kNot, kOr, kAnd, kXor };

inline constexpr std::array<std::string_view, 4> kGateTypeNames = {"not", "or", "and", "xor"};
inline constexpr std::size_t kGateTypeCount = kGateTypeNames.size();

// The type named exactly by `text` (letter case and blanks count), or
// nullopt for any other text: such a gate stores nothing.
constexpr std::optional<GateType> FindGateType(std::string_view text) {
  for (std::size_t i = 0; i < kGateTypeCount; ++i) {
    if (text == kGateTypeNames[i]) return static_cast<GateType>(i);
  }
  return std::nullopt;
}

constexpr std::string_view GateTypeName(GateType type) {
  return kGateTypeNames[static_cast<std::size_t>(type)];
}

// The text a gate holds under "typ", read without entering the key (empty
// when absent, which is also what a find-or-insert look-up would see).
inline std::string_view GateTypeText(const GateRecord& gate) {
  auto type = gate.find(kTypeKey);
  return type == gate.end() ? std::string_view() : (*type).second;
}

}  // namespace gatesim
