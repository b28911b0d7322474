// Signals in a compact form: signal name -> value, a byte-ordered map held as
// one sorted array of pointers over entries that never move, their names
// stored once each, one after another in large blocks, instead of a tree
// node and a heap string per name.
//
// A caller may rely on what a std::map<std::string, LogicValue> would give:
// - keys are held once each, in byte order (unsigned character codes, a
//   prefix first); a walk visits them in that order;
// - operator[] is find-or-insert: an absent name is entered with 0;
// - an entry and its value stay where they are while the name is in the
//   table, whatever else is entered (a pointer to a value may be kept);
// - a copy is independent of its source; two tables are equal when they hold
//   the same names with the same values.
// Entering a name in the middle moves the pointers after it (one word per
// name), so a loader enters many names at once with AssignSorted().
// Erasing a name leaves its entry's room in use until the table is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace gatesim {

// -1 (undefined), 0 or 1; no other value is ever stored.
using LogicValue = std::int32_t;
inline constexpr LogicValue kUndefined = -1;

class SignalTable {
 public:
  using value_type = std::pair<const std::string_view, LogicValue>;
  using key_type = std::string_view;
  using mapped_type = LogicValue;

 private:
  using Index = std::vector<value_type*>;

  template <bool kConst>
  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = SignalTable::value_type;
    using difference_type = std::ptrdiff_t;
    using reference = std::conditional_t<kConst, const value_type&, value_type&>;
    using pointer = std::conditional_t<kConst, const value_type*, value_type*>;

    Iterator() = default;
    // An iterator converts to a const_iterator, as a map's does.
    template <bool kOther, typename = std::enable_if_t<kConst && !kOther>>
    Iterator(const Iterator<kOther>& other) : at_(other.at_) {}  // NOLINT

    reference operator*() const { return **at_; }
    pointer operator->() const { return *at_; }
    reference operator[](difference_type n) const { return *at_[n]; }
    Iterator& operator++() { return ++at_, *this; }
    Iterator operator++(int) { return Iterator(at_++); }
    Iterator& operator--() { return --at_, *this; }
    Iterator operator--(int) { return Iterator(at_--); }
    Iterator& operator+=(difference_type n) { return at_ += n, *this; }
    Iterator& operator-=(difference_type n) { return at_ -= n, *this; }
    friend Iterator operator+(Iterator i, difference_type n) { return i += n; }
    friend Iterator operator+(difference_type n, Iterator i) { return i += n; }
    friend Iterator operator-(Iterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) { return a.at_ - b.at_; }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }
    auto operator<=>(const Iterator& other) const { return at_ <=> other.at_; }

   private:
    friend class SignalTable;
    friend class Iterator<!kConst>;
    explicit Iterator(value_type* const* at) : at_(at) {}
    value_type* const* at_ = nullptr;
  };

 public:
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  SignalTable() = default;
  // Like a map's: a name given again keeps its first value.
  SignalTable(std::initializer_list<std::pair<std::string_view, LogicValue>> entries);
  SignalTable(const SignalTable& other);
  SignalTable(SignalTable&& other) noexcept = default;
  SignalTable& operator=(const SignalTable& other);
  SignalTable& operator=(SignalTable&& other) noexcept = default;
  ~SignalTable() = default;

  std::size_t size() const { return index_.size(); }
  bool empty() const { return index_.empty(); }
  iterator begin() { return iterator(index_.data()); }
  iterator end() { return iterator(index_.data() + index_.size()); }
  const_iterator begin() const { return const_iterator(index_.data()); }
  const_iterator end() const { return const_iterator(index_.data() + index_.size()); }

  iterator lower_bound(std::string_view name);
  const_iterator lower_bound(std::string_view name) const;
  iterator find(std::string_view name);
  const_iterator find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != end(); }
  std::size_t count(std::string_view name) const { return contains(name) ? 1 : 0; }
  // The value of a name that is there; std::out_of_range otherwise.
  LogicValue& at(std::string_view name);
  const LogicValue& at(std::string_view name) const;

  LogicValue& operator[](std::string_view name);
  // Enters `name` with `value` unless it is there; `hint` is where it would
  // go (any position is accepted; the right one saves the search).
  iterator emplace_hint(const_iterator hint, std::string_view name, LogicValue value);
  // Enters `name` with `value`, or sets the value of the name that is there.
  iterator insert_or_assign(const_iterator hint, std::string_view name, LogicValue value);
  iterator erase(const_iterator position);
  void clear();

  // Sets each of `sorted` (distinct names in byte order) to `value`, entering
  // those that are absent: one merge instead of a search per name.
  void AssignSorted(const std::vector<std::string_view>& sorted, LogicValue value);
  // Enters each name of `sorted` (distinct, in byte order) that is absent,
  // with its value; names that are there keep theirs.
  void InsertSorted(const std::vector<std::pair<std::string_view, LogicValue>>& sorted);

  friend bool operator==(const SignalTable& a, const SignalTable& b);

 private:
  // Stores a copy of `name` in the name blocks.
  std::string_view Keep(std::string_view name);
  value_type* NewEntry(std::string_view name, LogicValue value);
  // Whether `name` belongs right before position `at` of the index.
  bool Fits(std::size_t at, std::string_view name) const;
  std::size_t LowerBound(std::string_view name) const;
  // Merges `sorted` into the index; `visit(entry, k)` sees the entry of
  // sorted[k], `is_new` telling whether it was just entered.
  template <typename Sorted, typename NameOf, typename Visit>
  void Merge(const Sorted& sorted, NameOf name_of, Visit visit);

  std::deque<value_type> entries_;  // in the order they were entered
  Index index_;                     // the entries in byte order of their names
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;  // the unused end of the last block
  std::size_t free_bytes_ = 0;
};

// The find-or-insert look-up of Signals for a name held as a view.
inline LogicValue& ValueOf(SignalTable& table, std::string_view name) { return table[name]; }

}  // namespace gatesim
