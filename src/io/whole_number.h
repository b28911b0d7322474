// Whole numbers as users write them in options and files: decimal digits
// only (no sign, no blank, no "0x"), fitting in 64 bits.
#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>

namespace gatesim {

// False, leaving `value` unspecified, when `text` is not such a number.
inline bool ParseWholeNumber(std::string_view text, std::uint64_t& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace gatesim
