/*
 * Cuts a text into lines and words and parses decimal numbers, handing out views into that text
 * instead of copies. The cursor's byte offset and line number move together, so the numbering
 * holds when line reads and byte skips are mixed.
 */
#include "io/line_cursor.h"

#include <algorithm>
#include <cstdint>

namespace gatesim {

bool LineCursor::Next(std::string_view& line) {
  if (offset_ >= text_.size()) return false;
  std::size_t end = text_.find('\n', offset_);
  std::size_t next = end == std::string_view::npos ? text_.size() : end + 1;
  ended_ = end != std::string_view::npos;
  if (!ended_) end = text_.size();
  line = text_.substr(offset_, end - offset_);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  offset_ = next;
  ++number_;
  return true;
}

void LineCursor::Advance(std::size_t bytes) {
  number_ = LineOf(bytes) - 1;
  offset_ += std::min(bytes, text_.size() - offset_);
}

std::size_t LineCursor::LineOf(std::size_t offset) const {
  std::string_view skipped = rest().substr(0, offset);
  return number_ + 1 + static_cast<std::size_t>(std::count(skipped.begin(), skipped.end(), '\n'));
}

std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while (true) {
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string_view::npos) return words;
    std::size_t end = line.find_first_of(" \t", pos);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(pos, end - pos));
    pos = end;
  }
}

bool ParseNumber(std::string_view text, std::uint64_t& number) {
  // Ten digits are enough for UINT32_MAX (4294967295) and cannot overflow 64 bits; longer numbers
  // padded with zeros are refused too.
  if (text.empty() || text.size() > 10) return false;
  number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return number <= UINT32_MAX;
}

}  // namespace gatesim
