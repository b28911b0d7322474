// The element forms of the description format, as the counting reader sees
// them: a "<", one letter, a fixed stretch of characters that is skipped
// without being looked at, then a value up to the next "'". The reader takes
// only the lengths of the stretches; the warnings compare the text with them.
#pragma once

#include <cstddef>
#include <string_view>

namespace gatesim {

inline constexpr char kInputLetter = 'i';
inline constexpr char kOutputLetter = 'o';
inline constexpr char kGateLetter = 'g';
inline constexpr char kGateEndLetter = '/';

// What the skipped stretch holds in a well-formed element.
inline constexpr std::string_view kInputForm = "nput id='";    // after "<i"
inline constexpr std::string_view kOutputForm = "utput id='";  // after "<o"
inline constexpr std::string_view kGateForm = "ate type='";    // after "<g"

// Inside a gate, every letter but "i" and "/" skips as an output does.
inline constexpr std::size_t kInputSkip = kInputForm.size();
inline constexpr std::size_t kOutputSkip = kOutputForm.size();
inline constexpr std::size_t kGateSkip = kGateForm.size();
static_assert(kGateSkip == kOutputSkip, "a gate's type is read like an output's name");

inline constexpr char kValueEnd = '\'';

}  // namespace gatesim
