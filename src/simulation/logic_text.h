// How the three values meet text: the value a vector character gives an
// input, and how a value is printed in an output line. Both run paths use
// these, so their bytes cannot drift apart.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "network/network_tables.h"

namespace gatesim {

// "0" gives 0, "1" gives 1, every other byte -1.
inline constexpr std::array<std::int8_t, 256> kCharacterValues = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(kUndefined);
  values['0'] = 0;
  values['1'] = 1;
  return values;
}();

constexpr LogicValue ValueOfCharacter(unsigned char character) {
  return kCharacterValues[character];
}

// Appends "-1", "0" or "1": a value in decimal, nothing around it.
inline void AppendValue(std::string& line, LogicValue value) {
  if (value == kUndefined) {
    line += "-1";
  } else {
    line += static_cast<char>('0' + value);
  }
}

}  // namespace gatesim
