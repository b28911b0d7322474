// One gate of the tables: a map from text to text ("typ" to the gate's type,
// every other key a signal name to its role) in a compact form, a single heap
// block per record instead of a tree of strings.
//
// A caller may rely on what a std::map<std::string, std::string> would give:
// - keys are held once each, in byte order (unsigned character codes, a
//   prefix first); a walk visits them in that order;
// - operator[] is find-or-insert: an absent key is entered with the empty
//   text, and the text it yields can be read or replaced;
// - any key and any text can be stored and read back, byte for byte;
// - a copy is independent of its source; two records are equal when they hold
//   the same keys with the same texts.
// A walk yields views of the record's bytes: they stay valid while the record
// is not changed (moving it, also inside a growing vector, keeps them), so an
// engine may hold them as names.
//
// Changes rebuild the block, so filling a large record key by key is
// quadratic; a loader fills it at once with Builder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

namespace gatesim {

class GateRecord {
 public:
  // Key and text; views of the record's own bytes (or of static texts).
  using value_type = std::pair<std::string_view, std::string_view>;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = GateRecord::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = value_type;

    const_iterator() = default;
    value_type operator*() const;
    const_iterator& operator++();
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    friend class GateRecord;
    explicit const_iterator(const unsigned char* at) : at_(at) {}
    const unsigned char* at_ = nullptr;
  };
  using iterator = const_iterator;

  // What operator[] yields: the text under one key, to read or to replace.
  class Text {
   public:
    operator std::string_view() const;  // NOLINT: reads as the text itself
    Text& operator=(std::string_view text);
    bool operator==(std::string_view text) const { return std::string_view(*this) == text; }

   private:
    friend class GateRecord;
    Text(GateRecord& record, std::size_t entry) : record_(record), entry_(entry) {}
    GateRecord& record_;
    std::size_t entry_;  // offset of the entry in the record's entries
  };

  // Builds a record from entries given in any order; a key given again takes
  // the later text, as storing it again would.
  class Builder {
   public:
    void Add(std::string_view key, std::string_view text) { entries_.push_back({key, text}); }
    bool empty() const { return entries_.empty(); }
    // The record, and a builder empty again (its room kept for the next).
    GateRecord Build();

   private:
    std::vector<value_type> entries_;
    std::vector<std::size_t> order_;
    std::vector<unsigned char> bytes_;
  };

  GateRecord() = default;
  // Like a map's: a key given again keeps its first text.
  GateRecord(std::initializer_list<value_type> entries);
  GateRecord(const GateRecord& other);
  GateRecord(GateRecord&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  GateRecord& operator=(const GateRecord& other);
  GateRecord& operator=(GateRecord&& other) noexcept;
  ~GateRecord();

  std::size_t size() const;
  bool empty() const { return block_ == nullptr; }
  const_iterator begin() const;
  const_iterator end() const;
  const_iterator find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != end(); }
  std::size_t count(std::string_view key) const { return contains(key) ? 1 : 0; }

  Text operator[](std::string_view key);
  std::size_t erase(std::string_view key);
  void clear();

  friend bool operator==(const GateRecord& a, const GateRecord& b);

 private:
  // The block: a header of the entries' byte count and the entry count, then
  // the entries in key order. Null when the record is empty.
  struct Header {
    std::uint32_t bytes;
    std::uint32_t count;
  };
  Header header() const;  // of a record that is not empty
  const unsigned char* entries() const;
  const unsigned char* entries_end() const;
  // Replaces the entry bytes [from, to) with `with`, the count changing by
  // `count_change`, in a new block.
  void Splice(std::size_t from, std::size_t to, const std::vector<unsigned char>& with,
              int count_change);
  // The offset of `key`'s entry, or where it belongs; `found` tells which.
  std::size_t Locate(std::string_view key, bool& found) const;

  unsigned char* block_ = nullptr;
};

}  // namespace gatesim
