/*
 * Turns names and text into a form that messages can show, and reads the escaped form back. Text
 * is walked by single bytes or whole UTF-8 characters: what prints is copied, what would not show
 * becomes an escape. File names are scanned first and then given the lightest quoting that
 * suffices, while other text is cut to a limit, escaped and put between quote marks. UnquoteText
 * undoes what EscapeText wrote, given the same quote mark.
 */
#include "io/quoting.h"

#include <cstdio>

#include "io/stream_names.h"

namespace gatesim {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 character at `at` (2 to 4 bytes,
// no overlong forms, no surrogates), with its code point; 0 when the bytes
// there are not one.
std::size_t Utf8Character(std::string_view text, std::size_t at, char32_t& code) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  unsigned char lead = byte(0);
  // The lead byte alone sets the length. A stray continuation byte (0x80 to 0xBF) gives 0, and a
  // lead above 0xF4 could only encode a code past 0x10FFFF.
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || at + length > text.size()) return 0;
  // Keeps the payload bits of the lead byte. For two bytes the mask is 0x7F >> 2 = 0x1F, so C3 A9
  // gives 3 here and then (3 << 6) | 0x29 = 0xE9.
  code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if (!IsContinuation(byte(k))) return 0;
    code = (code << 6) | (byte(k) & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // A code below the smallest for its length is an overlong form: C0 AF decodes to 0x2F, which is
  // under 0x80, and gives 0.
  return code < kSmallest[length] || code > 0x10FFFF || surrogate ? 0 : length;
}

// Characters that print nothing, or change how the text around them shows:
// the C1 controls, zero-width characters, line and paragraph separators and
// the marks that reorder text.
bool IsHidden(char32_t code) {
  return (code >= 0x80 && code <= 0x9F) || (code >= 0x200B && code <= 0x200F) ||
         (code >= 0x2028 && code <= 0x202E) || (code >= 0x2060 && code <= 0x2069) || code == 0xFEFF;
}

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// The length of the printable UTF-8 character at `at`, or 0.
std::size_t PrintableCharacter(std::string_view text, std::size_t at) {
  char32_t code = 0;
  std::size_t length = Utf8Character(text, at, code);
  return length > 0 && !IsHidden(code) ? length : 0;
}

void AppendEscape(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\a':
      out += "\\a";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\v':
      out += "\\v";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\r':
      out += "\\r";
      return;
    default:
      break;
  }
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02x", byte);
  out += hex;
}

// Whether a shell reads `byte` as itself, standing at the start of a word
// or not.
bool IsShellSafe(unsigned char byte, bool first) {
  if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9'))
    return true;
  for (char safe : std::string_view("%+,-./:=@_")) {
    if (byte == static_cast<unsigned char>(safe)) return true;
  }
  // At the start of a word a shell may expand "~" to a home folder and takes "#" as the start of a
  // comment; further in both are plain.
  return !first && (byte == '~' || byte == '#');
}

// How many bytes of `text` a message shows: all of them up to
// kShownLineBytes, else that many less a character split at the cut.
std::size_t ShownLength(std::string_view text) {
  if (text.size() <= kShownLineBytes) return text.size();
  std::size_t cut = kShownLineBytes;
  // text[cut] is the first byte left out. While it continues a character, the cut moves back
  // towards that character's lead byte: a three-byte character starting at byte 79 leaves 79 bytes
  // shown.
  for (std::size_t back = 0; back < 3 && IsContinuation(static_cast<unsigned char>(text[cut]));
       ++back) {
    --cut;
  }
  // Still on a continuation byte after three steps, the text is not UTF-8 at this place, so there
  // is no character to keep whole and the full limit applies.
  return IsContinuation(static_cast<unsigned char>(text[cut])) ? kShownLineBytes : cut;
}

// The byte a one-letter escape stands for, or -1.
int EscapedByte(char letter) {
  switch (letter) {
    case 'a':
      return '\a';
    case 'b':
      return '\b';
    case 't':
      return '\t';
    case 'n':
      return '\n';
    case 'v':
      return '\v';
    case 'f':
      return '\f';
    case 'r':
      return '\r';
    case '\\':
      return '\\';
    default:
      return -1;
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string EscapeText(std::string_view text, char quote) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      std::size_t length = PrintableCharacter(text, i);
      if (length > 0) {
        out.append(text.substr(i, length));
        i += length;
        continue;
      }
      // Only this byte is escaped and decoding starts again at the next one, so a hidden character
      // comes out as one \x escape for each of its bytes.
      AppendEscape(out, byte);
    } else if (IsControl(byte)) {
      AppendEscape(out, byte);
    } else {
      // Doubling the backslash keeps a backslash and an "n" in the text apart from an escaped line
      // feed.
      if (byte == '\\' || (quote != '\0' && byte == static_cast<unsigned char>(quote))) out += '\\';
      out += static_cast<char>(byte);
    }
    ++i;
  }
  return out;
}

std::string QuoteCut(std::string_view text, char quote) {
  std::size_t shown = ShownLength(text);
  std::string quoted = quote + EscapeText(text.substr(0, shown), quote) + quote;
  if (shown < text.size()) quoted += "... (" + std::to_string(text.size()) + " bytes)";
  return quoted;
}

std::string QuoteFileName(std::string_view name) {
  if (IsStreamName(name)) return std::string(StreamWords(name));
  bool needs_quotes = name.empty();
  bool needs_escapes = false;
  for (std::size_t i = 0; i < name.size();) {
    auto byte = static_cast<unsigned char>(name[i]);
    if (byte >= 0x80) {
      std::size_t length = PrintableCharacter(name, i);
      needs_escapes = needs_escapes || length == 0;
      i += length > 0 ? length : 1;
      continue;
    }
    needs_escapes = needs_escapes || IsControl(byte);
    needs_quotes = needs_quotes || !IsShellSafe(byte, i == 0);
    ++i;
  }
  // Tested before the plain quotes, because a shell reads no escapes between those. Within $'...'
  // both the backslash and the quote need escaping, which EscapeText does.
  if (needs_escapes) return "$'" + EscapeText(name, '\'') + "'";
  if (!needs_quotes) return std::string(name);
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so they are closed, an escaped quote is
  // added and they are opened again.
  for (char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::optional<std::string> UnquoteText(std::string_view quoted, char quote) {
  if (quoted.size() < 2 || quoted.front() != quote || quoted.back() != quote) return std::nullopt;
  const std::string_view inside = quoted.substr(1, quoted.size() - 2);
  std::string text;
  for (std::size_t i = 0; i < inside.size(); ++i) {
    if (inside[i] == quote) return std::nullopt;
    if (inside[i] != '\\') {
      text += inside[i];
      continue;
    }
    // A backslash at the very end was escaping the closing quote, so the quoted text is not
    // complete.
    if (++i == inside.size()) return std::nullopt;
    if (inside[i] == quote) {
      text += quote;
    } else if (inside[i] == 'x') {
      // Both hex digits must lie inside the quotes: for \xf at the end, i + 2 equals the size and
      // nothing is returned.
      if (i + 2 >= inside.size()) return std::nullopt;
      const int high = HexDigit(inside[i + 1]), low = HexDigit(inside[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      text += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (const int byte = EscapedByte(inside[i]); byte >= 0) {
      text += static_cast<char>(byte);
    } else {
      return std::nullopt;
    }
  }
  return text;
}

std::string QuoteName(std::string_view name) { return QuoteCut(name, '\''); }

std::string QuoteLine(std::string_view line) { return QuoteCut(line, '"'); }

}  // namespace gatesim
