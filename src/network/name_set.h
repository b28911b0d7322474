// A set of names that are views into one text (the description being
// loaded), built for millions of short names: an open-addressing table of
// 16-byte slots finds repeats, a slot keeps a name's first eight bytes so a
// name of at most eight bytes is told apart without reading the text, and a
// name's slot is fetched a few names ahead so that cache misses overlap.
//
// A caller may rely on:
// - Add() keeps the first view of each distinct name; the text must outlive
//   the set;
// - SortedNames() gives each distinct name once, ordered by bytes (unsigned
//   character codes, a prefix first), as the tables' maps order their keys;
// - more than 2^32 - 1 distinct names throw std::length_error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace gatesim {

class NameSet {
 public:
  // `expected_text_size` sizes the table; it grows as needed.
  explicit NameSet(std::size_t expected_text_size = 0);

  void Add(std::string_view name);

  std::vector<std::string_view> SortedNames();

 private:
  static constexpr std::size_t kLookAhead = 8;

  struct Slot {
    std::uint64_t prefix = 0;
    std::uint32_t tag = 0;     // high bits of the hash, and the length up to 255
    std::uint32_t number = 0;  // 1 + index into names_; 0 marks an empty slot
  };

  struct Pending {
    std::string_view name;
    std::uint64_t prefix = 0;
    std::uint64_t hash = 0;
  };

  void Flush();
  void Enter(const Pending& pending);
  void Grow();

  std::vector<Slot> slots_;
  std::vector<std::string_view> names_;  // in the order they first appeared
  Pending pending_[kLookAhead];
  std::size_t pending_count_ = 0;
  std::size_t pending_next_ = 0;
};

}  // namespace gatesim
