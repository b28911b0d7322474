// A growable list of names (InputNames, OutputNames) in a compact form: the
// names' bytes one after another in one buffer, and where each one ends (in
// four bytes while the names take less than 4 GiB), instead of a string object
// per entry. NameList is the list; BasicNameList's parameter is the width of
// a stored end, narrower only for tests of lists past that width.
//
// A caller may rely on what a std::vector<std::string> would give for the
// operations below: entries in the order of appending, the same name as often
// as it was appended, any bytes in a name, copies independent of their
// source. Entries read as views of the list's buffer: they stay valid until
// the list is next changed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace gatesim {

template <unsigned kEndBits>
class BasicNameList {
  static_assert(kEndBits >= 1 && kEndBits <= 32);

 public:
  using value_type = std::string_view;

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    const_iterator() = default;
    std::string_view operator*() const { return (*list_)[index_]; }
    std::string_view operator[](difference_type n) const { return (*list_)[index_ + n]; }
    const_iterator& operator++() { return ++index_, *this; }
    const_iterator operator++(int) { return const_iterator(list_, index_++); }
    const_iterator& operator--() { return --index_, *this; }
    const_iterator operator--(int) { return const_iterator(list_, index_--); }
    const_iterator& operator+=(difference_type n) { return index_ += n, *this; }
    const_iterator& operator-=(difference_type n) { return index_ -= n, *this; }
    friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
    friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
    friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }
    auto operator<=>(const const_iterator& other) const { return index_ <=> other.index_; }

   private:
    friend class BasicNameList;
    const_iterator(const BasicNameList* list, std::size_t index) : list_(list), index_(index) {}
    const BasicNameList* list_ = nullptr;
    std::size_t index_ = 0;
  };
  using iterator = const_iterator;

  BasicNameList() = default;
  BasicNameList(std::initializer_list<std::string_view> names) {
    reserve(names.size());
    for (std::string_view name : names) push_back(name);
  }
  BasicNameList(const std::vector<std::string>& names) {  // NOLINT: a list is a list
    reserve(names.size());
    for (const std::string& name : names) push_back(name);
  }

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : End(i - 1);
    return std::string_view(bytes_.data() + begin, End(i) - begin);
  }
  std::string_view back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }

  void push_back(std::string_view name) {
    bytes_.append(name);
    while ((bytes_.size() >> kEndBits) > wraps_.size()) wraps_.push_back(ends_.size());
    ends_.push_back(static_cast<std::uint32_t>(bytes_.size() & kEndMask));
  }
  void emplace_back(std::string_view name) { push_back(name); }
  void append(const BasicNameList& names) {
    if (&names == this) {
      const BasicNameList copy = names;
      return append(copy);
    }
    ends_.reserve(ends_.size() + names.size());
    for (std::string_view name : names) push_back(name);
  }
  // Keeps the first `count` entries, or adds empty names up to `count`.
  void resize(std::size_t count) {
    while (size() < count) push_back("");
    bytes_.resize(count == 0 ? 0 : End(count - 1));
    ends_.resize(count);
    while (!wraps_.empty() && wraps_.back() >= count) wraps_.pop_back();
  }
  // Room for `count` entries, not for their bytes.
  void reserve(std::size_t count) { ends_.reserve(count); }
  std::size_t capacity() const { return ends_.capacity(); }

  // Removes every entry for which `remove(name)` is true; the rest keep their
  // order. Returns how many went.
  template <typename Predicate>
  std::size_t EraseIf(Predicate remove) {
    BasicNameList kept;
    for (std::string_view name : *this) {
      if (!remove(name)) kept.push_back(name);
    }
    const std::size_t removed = size() - kept.size();
    *this = std::move(kept);
    return removed;
  }

  friend bool operator==(const BasicNameList& a, const BasicNameList& b) {
    return a.ends_ == b.ends_ && a.wraps_ == b.wraps_ && a.bytes_ == b.bytes_;
  }

 private:
  // One past the last byte of entry i.
  static constexpr std::size_t kEndMask = (std::size_t{1} << kEndBits) - 1;

  std::size_t End(std::size_t i) const {
    std::size_t high = 0;
    if (!wraps_.empty()) {
      high = static_cast<std::size_t>(std::upper_bound(wraps_.begin(), wraps_.end(), i) -
                                      wraps_.begin());
    }
    return (high << kEndBits) | ends_[i];
  }

  std::string bytes_;
  std::vector<std::uint32_t> ends_;  // per entry: one past its last byte, modulo 2^kEndBits
  // Where the ends pass a multiple of 2^kEndBits: entry i ends at
  // ends_[i] + 2^kEndBits * (the number of wraps_ at most i).
  std::vector<std::size_t> wraps_;
};

using NameList = BasicNameList<32>;

}  // namespace gatesim
