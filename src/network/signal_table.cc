/*
 * Keeps a sorted map from names to values in three layers: name bytes in blocks, entries in a
 * deque, and index_, a vector of pointers to the entries in byte order. Single look-ups search
 * index_ by halves, while Merge() enters a whole sorted list in one pass. New entries go through
 * NewEntry(), which has Keep() copy the name's bytes, so the caller's text need not outlive the
 * call. Only index_ is reordered, so entries hold their addresses.
 */
#include "network/signal_table.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace gatesim {
namespace {

// Names are kept in blocks of this size; a name of more than a quarter of it
// gets a block of its own, so that little of a block is left unused.
constexpr std::size_t kBlockBytes = std::size_t{1} << 16;

}  // namespace

SignalTable::SignalTable(std::initializer_list<std::pair<std::string_view, LogicValue>> entries) {
  for (const auto& [name, value] : entries) emplace_hint(end(), name, value);
}

SignalTable::SignalTable(const SignalTable& other) {
  index_.reserve(other.size());
  // The pointers in the other index lead into that table's own deque, so each entry is made anew.
  // Entries of erased names are no longer in the index and are not carried over.
  for (const value_type* entry : other.index_)
    index_.push_back(NewEntry(entry->first, entry->second));
}

SignalTable& SignalTable::operator=(const SignalTable& other) {
  // The copy is complete before the move replaces this table, so a failed allocation leaves the
  // old contents in place.
  if (this != &other) *this = SignalTable(other);
  return *this;
}

std::string_view SignalTable::Keep(std::string_view name) {
  // An empty name still points somewhere, as a string's bytes do: callers
  // hand its data to memcpy and the like.
  if (name.empty()) return std::string_view("", 0);
  // The limit is 16384 bytes: a name of that size still shares a block, one of 16385 does not.
  if (name.size() > kBlockBytes / 4) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(name.size()));
    std::memcpy(blocks_.back().get(), name.data(), name.size());
    return std::string_view(blocks_.back().get(), name.size());
  }
  // Whatever is left of the old block, at most 16383 bytes, is given up.
  if (name.size() > free_bytes_) {
    // The block in use stays last but one: a name of its own may follow it.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
    free_ = blocks_.back().get();
    free_bytes_ = kBlockBytes;
  }
  std::memcpy(free_, name.data(), name.size());
  std::string_view kept(free_, name.size());
  free_ += name.size();
  free_bytes_ -= name.size();
  return kept;
}

SignalTable::value_type* SignalTable::NewEntry(std::string_view name, LogicValue value) {
  // A deque does not move its elements on emplace_back, so the pointers in index_ stay good.
  return &entries_.emplace_back(Keep(name), value);
}

std::size_t SignalTable::LowerBound(std::string_view name) const {
  auto at = std::lower_bound(
      index_.begin(), index_.end(), name,
      [](const value_type* entry, std::string_view key) { return entry->first < key; });
  return static_cast<std::size_t>(at - index_.begin());
}

bool SignalTable::Fits(std::size_t at, std::string_view name) const {
  // True exactly when `at` is what LowerBound() would return: with a and c held, b fits at 1 only.
  return (at == 0 || index_[at - 1]->first < name) &&
         (at == index_.size() || !(index_[at]->first < name));
}

SignalTable::iterator SignalTable::lower_bound(std::string_view name) {
  return begin() + static_cast<std::ptrdiff_t>(LowerBound(name));
}

SignalTable::const_iterator SignalTable::lower_bound(std::string_view name) const {
  return begin() + static_cast<std::ptrdiff_t>(LowerBound(name));
}

SignalTable::iterator SignalTable::find(std::string_view name) {
  iterator found = lower_bound(name);
  return found != end() && found->first == name ? found : end();
}

SignalTable::const_iterator SignalTable::find(std::string_view name) const {
  const_iterator found = lower_bound(name);
  return found != end() && found->first == name ? found : end();
}

LogicValue& SignalTable::at(std::string_view name) {
  iterator found = find(name);
  if (found == end()) throw std::out_of_range("no signal named " + std::string(name));
  return found->second;
}

const LogicValue& SignalTable::at(std::string_view name) const {
  return const_cast<SignalTable&>(*this).at(name);
}

LogicValue& SignalTable::operator[](std::string_view name) {
  // The end() hint spares the search when names come in ascending order. The 0 is used only for an
  // absent name.
  return emplace_hint(end(), name, 0)->second;
}

SignalTable::iterator SignalTable::emplace_hint(const_iterator hint, std::string_view name,
                                                LogicValue value) {
  std::size_t at = static_cast<std::size_t>(hint.at_ - index_.data());
  if (!Fits(at, name)) at = LowerBound(name);
  if (at < index_.size() && index_[at]->first == name)
    return begin() + static_cast<std::ptrdiff_t>(at);
  value_type* entry = NewEntry(name, value);
  // Inserting may reallocate index_, so the result is worked out from begin() afterwards, and
  // iterators taken earlier no longer hold.
  index_.insert(index_.begin() + static_cast<std::ptrdiff_t>(at), entry);
  return begin() + static_cast<std::ptrdiff_t>(at);
}

SignalTable::iterator SignalTable::insert_or_assign(const_iterator hint, std::string_view name,
                                                    LogicValue value) {
  iterator entry = emplace_hint(hint, name, value);
  entry->second = value;
  return entry;
}

SignalTable::iterator SignalTable::erase(const_iterator position) {
  const std::ptrdiff_t at = position.at_ - index_.data();
  // Only the pointer goes. Entering the name again makes a new entry, so a kept pointer to the old
  // value does not follow it.
  index_.erase(index_.begin() + at);
  return begin() + at;
}

void SignalTable::clear() { *this = SignalTable(); }

template <typename Sorted, typename NameOf, typename Visit>
void SignalTable::Merge(const Sorted& sorted, NameOf name_of, Visit visit) {
  if (sorted.empty()) return;
  // The given names all sort after the held ones, so appending keeps the order.
  if (index_.empty() || index_.back()->first < name_of(sorted.front())) {
    index_.reserve(index_.size() + sorted.size());
    for (const auto& item : sorted) {
      index_.push_back(NewEntry(name_of(item), 0));
      visit(*index_.back(), item, true);
    }
    return;
  }
  // With a and c held and b, c, d given, b and d are entered and c is reused, giving a, b, c, d. A
  // name repeated in `sorted` would get a second entry, so the names must be distinct.
  Index merged;
  merged.reserve(index_.size() + sorted.size());
  auto old = index_.begin();
  for (const auto& item : sorted) {
    const std::string_view name = name_of(item);
    while (old != index_.end() && (*old)->first < name) merged.push_back(*old++);
    const bool is_new = old == index_.end() || (*old)->first != name;
    merged.push_back(is_new ? NewEntry(name, 0) : *old++);
    visit(*merged.back(), item, is_new);
  }
  merged.insert(merged.end(), old, index_.end());
  index_ = std::move(merged);
}

void SignalTable::AssignSorted(const std::vector<std::string_view>& sorted, LogicValue value) {
  Merge(
      sorted, [](std::string_view name) { return name; },
      [value](value_type& entry, std::string_view, bool) { entry.second = value; });
}

void SignalTable::InsertSorted(const std::vector<std::pair<std::string_view, LogicValue>>& sorted) {
  Merge(
      sorted, [](const auto& item) { return item.first; },
      [](value_type& entry, const auto& item, bool is_new) {
        if (is_new) entry.second = item.second;
      });
}

bool operator==(const SignalTable& a, const SignalTable& b) {
  // Compares what the pointers lead to, in byte order. entries_ would not do: it follows the order
  // of entering and still holds erased names.
  return std::equal(
      a.index_.begin(), a.index_.end(), b.index_.begin(), b.index_.end(),
      [](const SignalTable::value_type* x, const SignalTable::value_type* y) { return *x == *y; });
}

}  // namespace gatesim
