// Walks a text line by line for the readers of every line-based format
// (circuits, fault lists), counting lines from 1.
// A line is returned without its line feed and without a carriage return
// before it; the last line need not end with a line feed (ended() tells,
// for formats where a line without one is a cut file). The binary part
// of an AIGER file is stepped over by bytes, with the lines counted on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace gatesim {

class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {}

  // The next line; false when the text is used up.
  bool Next(std::string_view& line);

  // The number of the line Next returned last (0 before the first).
  std::size_t number() const { return number_; }

  // Whether the line Next returned last ended with a line feed.
  bool ended() const { return ended_; }

  // The bytes not yet returned.
  std::string_view rest() const { return text_.substr(offset_); }

  // Steps over `bytes` bytes of rest() as if they were read; the line number
  // becomes that of the line holding the next byte.
  void Advance(std::size_t bytes);

  // The number of the line that holds byte `offset` of rest().
  std::size_t LineOf(std::size_t offset) const;

 private:
  std::string_view text_;
  std::size_t offset_ = 0;
  std::size_t number_ = 0;
  bool ended_ = false;
};

// The words of `line`, split at blanks and tabs.
std::vector<std::string_view> SplitWords(std::string_view line);

// `text` as a decimal number without sign; false when it is not one or does
// not fit in 32 bits.
bool ParseNumber(std::string_view text, std::uint64_t& number);

}  // namespace gatesim
