// How names and text taken from files appear in messages, so that no message
// can be misread: a file name is quoted the way a shell needs it typed, a
// signal name or a line shows its unprintable bytes as escapes, and a long
// line is cut. Ordinary text (letters, digits, the usual punctuation, UTF-8
// characters) comes out byte for byte as it went in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gatesim {

// How many bytes of an offending line a message shows.
inline constexpr std::size_t kShownLineBytes = 80;

// The file name as a shell would need it typed: unchanged when it holds only
// letters, digits, UTF-8 characters and "%+,-./:=@_" (also "~" and "#" after
// the first byte); in single quotes when it holds blanks, quotes or other
// characters special to a shell ('a b', 'it'\''s'); and as $'...' with C
// escapes when it holds control characters or bytes that are not UTF-8
// ($'a\nb', $'\xff'). The empty name is ''.
std::string QuoteFileName(std::string_view name);

// `text` with every byte that does not print as itself escaped: \n, \t, \r,
// \a, \b, \f, \v, "\\" for a backslash, "\" before `quote` (when given), and
// \xHH for other control bytes, bytes that are not part of a UTF-8
// character, and invisible characters that reorder or hide text.
std::string EscapeText(std::string_view text, char quote = '\0');

// 'NAME' with EscapeText: signal names, gate types, single characters.
std::string QuoteName(std::string_view name);

// "LINE" with EscapeText; a line longer than kShownLineBytes shows its first
// bytes (no UTF-8 character split), then the mark `... (N bytes)` after the
// closing quote.
std::string QuoteLine(std::string_view line);

}  // namespace gatesim
