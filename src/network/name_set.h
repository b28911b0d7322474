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
// - names are numbered in the order they first came, 0 first, through Add()
//   and NumberAll() alike; Names() lists them in that order;
// - FindAll() gives the numbers of names entered earlier, or kAbsent;
// - more than 2^32 - 1 distinct names throw std::length_error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace gatesim {

// The first eight bytes of a name read as a big-endian number, zero-padded:
// comparing these compares names by bytes, as the tables' maps order them,
// up to a tie, which only the full names can break.
std::uint64_t ByteOrderPrefix(std::string_view name);

class NameSet {
 public:
  // `expected_text_size` sizes the table, a slot per kTextPerSlot bytes; it
  // grows as needed.
  explicit NameSet(std::size_t expected_text_size = 0);
  static constexpr std::size_t kTextPerSlot = 64;

  static constexpr std::uint32_t kAbsent = 0xffffffffU;

  void Add(std::string_view name);

  // A name with what the table looks up by, worked out while the caller
  // has the name's bytes at hand: the batches below then read a name's
  // bytes only to tell apart long names that look alike.
  struct Hashed {
    std::string_view name;
    std::uint64_t prefix = 0;
    std::uint64_t hash = 0;
  };
  static Hashed Hash(std::string_view name);

  // Enters each of `names` and stores its number at the same index of
  // `numbers`.
  void NumberAll(const std::vector<Hashed>& names, std::vector<std::uint32_t>& numbers);

  // The number of each of `names`, or kAbsent, without entering any.
  void FindAll(const std::vector<Hashed>& names, std::vector<std::uint32_t>& numbers);

  const std::vector<std::string_view>& Names() {
    Flush();
    return names_;
  }

  std::vector<std::string_view> SortedNames();
  // SortedNames() of a set that is done with: its table is freed before the
  // sorting and the set is left empty, so that the names are the most that
  // the sorting holds besides them.
  std::vector<std::string_view> TakeSortedNames();

 private:
  static constexpr std::size_t kLookAhead = 8;
  // The batches have nothing else to do while a slot is fetched.
  static constexpr std::size_t kBatchLookAhead = 32;

  struct Slot {
    std::uint64_t prefix = 0;
    std::uint32_t tag = 0;     // high bits of the hash, and the length up to 255
    std::uint32_t number = 0;  // 1 + index into names_; 0 marks an empty slot
  };

  // Calls `step(i)` for each name i in order, its slot fetched
  // kBatchLookAhead names ahead.
  template <typename Step>
  void EachAhead(const std::vector<Hashed>& names, Step step);
  void Flush();
  // The slot index of the name, or of the empty slot where it belongs.
  std::size_t Probe(const Hashed& name) const;
  std::uint32_t Enter(const Hashed& name);
  void Grow();

  std::vector<Slot> slots_;
  std::vector<std::string_view> names_;  // in the order they first appeared
  Hashed pending_[kLookAhead];
  std::size_t pending_count_ = 0;
  std::size_t pending_next_ = 0;
};

}  // namespace gatesim
