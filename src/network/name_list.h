// A growable list of names (InputNames, OutputNames) in a compact form: the
// names' bytes one after another in one buffer, and where each one ends,
// instead of a string object per entry.
//
// A caller may rely on what a std::vector<std::string> would give for the
// operations below: entries in the order of appending, the same name as often
// as it was appended, any bytes in a name, copies independent of their
// source. Entries read as views of the list's buffer: they stay valid until
// the list is next changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace gatesim {

class NameList {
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
    friend class NameList;
    const_iterator(const NameList* list, std::size_t index) : list_(list), index_(index) {}
    const NameList* list_ = nullptr;
    std::size_t index_ = 0;
  };
  using iterator = const_iterator;

  NameList() = default;
  NameList(std::initializer_list<std::string_view> names);
  NameList(const std::vector<std::string>& names);  // NOLINT: a list is a list

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_.data() + begin, ends_[i] - begin);
  }
  std::string_view back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }

  void push_back(std::string_view name) {
    bytes_.append(name);
    ends_.push_back(bytes_.size());
  }
  void emplace_back(std::string_view name) { push_back(name); }
  void append(const NameList& names);
  // Keeps the first `count` entries, or adds empty names up to `count`.
  void resize(std::size_t count);
  // Room for `count` entries, not for their bytes.
  void reserve(std::size_t count) { ends_.reserve(count); }
  std::size_t capacity() const { return ends_.capacity(); }

  // Removes every entry for which `remove(name)` is true; the rest keep their
  // order. Returns how many went.
  template <typename Predicate>
  std::size_t EraseIf(Predicate remove) {
    NameList kept;
    for (std::string_view name : *this) {
      if (!remove(name)) kept.push_back(name);
    }
    const std::size_t removed = size() - kept.size();
    *this = std::move(kept);
    return removed;
  }

  friend bool operator==(const NameList& a, const NameList& b) {
    return a.ends_ == b.ends_ && a.bytes_ == b.bytes_;
  }

 private:
  std::string bytes_;
  std::vector<std::size_t> ends_;  // per entry: one past its last byte
};

}  // namespace gatesim
