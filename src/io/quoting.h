// How names and text taken from files appear in messages, so that no message
// can be misread: a file name is quoted the way a shell needs it typed, a
// signal name or a line shows its unprintable bytes as escapes, and a long
// line is cut. Ordinary text (letters, digits, the usual punctuation, UTF-8
// characters) comes out byte for byte as it went in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace gatesim {

// How many bytes of a line or a name a message shows at most.
inline constexpr std::size_t kShownLineBytes = 80;

// The file name as a shell would need it typed: unchanged when it holds only
// letters, digits, UTF-8 characters and "%+,-./:=@_" (also "~" and "#" after
// the first byte); in single quotes when it holds blanks, quotes or other
// characters special to a shell ('a b', 'it'\''s'); and as $'...' with C
// escapes when it holds control characters or bytes that are not UTF-8
// ($'a\nb', $'\xff'). The empty name is ''. A stream's name
// (io/stream_names.h) shows its words unquoted: standard input.
std::string QuoteFileName(std::string_view name);

// `text` with every byte that does not print as itself escaped: \n, \t, \r,
// \a, \b, \f, \v, "\\" for a backslash, "\" before `quote` (when given), and
// \xHH for other control bytes, bytes that are not part of a UTF-8
// character, and invisible characters that reorder or hide text.
std::string EscapeText(std::string_view text, char quote = '\0');

// `text` escaped (EscapeText) between two `quote` characters. Text longer
// than kShownLineBytes shows its first bytes (no UTF-8 character split),
// then the mark `... (N bytes)` after the closing quote: '0101'... (200 bytes).
std::string QuoteCut(std::string_view text, char quote);

// Reads back `text` escaped (EscapeText) between two `quote` characters,
// whole (no cut): 'A\xffB' gives A, the byte FF, B. Nothing when `quoted`
// does not start and end with `quote`, holds `quote` unescaped, or holds a
// backslash that starts none of the escapes EscapeText writes. Bytes
// EscapeText would have escaped may also stand as themselves.
std::optional<std::string> UnquoteText(std::string_view quoted, char quote);

// QuoteCut with single quotes: signal names, gate types, single characters
// ('Y', '\x1b[1mY'). A name that swallowed text up to a far "'" is cut.
std::string QuoteName(std::string_view name);

// QuoteCut with double quotes: a line from a file ("1-1x", "\"2\"").
std::string QuoteLine(std::string_view line);

}  // namespace gatesim
