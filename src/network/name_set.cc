/*
 * Numbers distinct names by hashing them into an open-addressing table with linear probing. Add()
 * only queues a name behind a prefetch; Enter() later finds its slot through Probe() and gives a
 * new name the next number. The batch and listing calls run Flush() first, so queued names keep
 * their place in the numbering. A slot holds a number that leads to the name in names_, and Grow()
 * rebuilds the table from that list.
 */
#include "network/name_set.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace gatesim {
namespace {

// The highest number is then 0xfffffffe, so 1 + index fits a slot's 32 bits and no number equals
// kAbsent.
constexpr std::size_t kMaxNames = 0xffffffffU;

std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

std::uint64_t HashOf(std::string_view name, std::uint64_t prefix) {
  // The length goes in because zero padding gives "a" and "a" plus a zero byte the same prefix.
  // Short names also leave the prefix's low bits zero, and the low bits of the hash choose the
  // slot, hence the mixing.
  std::uint64_t hash = Mix(prefix ^ (name.size() * 0x9e3779b97f4a7c15ULL));
  // The prefix covers bytes 0 to 7. A 20-byte name adds bytes 8 to 15, then 16 to 19 filled up
  // with zeros.
  for (std::size_t at = 8; at < name.size(); at += 8) {
    std::uint64_t chunk = 0;
    std::memcpy(&chunk, name.data() + at, std::min<std::size_t>(name.size() - at, 8));
    hash = Mix(hash ^ chunk);
  }
  return hash;
}

std::uint32_t Tag(std::uint64_t hash, std::size_t size) {
  // Hash bits 40 to 63 sit above the length. Lengths below 255 are exact, which Probe() needs to
  // accept a short name without reading its text.
  return static_cast<std::uint32_t>(hash >> 32 & 0xffffff00U) |
         static_cast<std::uint32_t>(std::min<std::size_t>(size, 255));
}

}  // namespace

std::uint64_t ByteOrderPrefix(std::string_view name) {
  std::uint64_t prefix = 0;
  std::memcpy(&prefix, name.data(), std::min<std::size_t>(name.size(), 8));
  if constexpr (std::endian::native == std::endian::little) prefix = __builtin_bswap64(prefix);
  return prefix;
}

NameSet::NameSet(std::size_t expected_text_size) {
  // Doubling keeps the capacity a power of two, as hash & (size - 1) needs. A text of 1,000,000
  // bytes asks for 15625 slots and gets 16384.
  std::size_t capacity = 1024;
  while (capacity < expected_text_size / kTextPerSlot) capacity *= 2;
  slots_.resize(capacity);
}

NameSet::Hashed NameSet::Hash(std::string_view name) {
  const std::uint64_t prefix = ByteOrderPrefix(name);
  return {name, prefix, HashOf(name, prefix)};
}

void NameSet::Add(std::string_view name) {
  const Hashed hashed = Hash(name);
  __builtin_prefetch(&slots_[hashed.hash & (slots_.size() - 1)]);
  if (pending_count_ == kLookAhead) {
    // In a full ring pending_next_ is the oldest name, so names are entered in the order of
    // arrival: the ninth Add() enters the first.
    Enter(pending_[pending_next_]);
  } else {
    ++pending_count_;
  }
  pending_[pending_next_] = hashed;
  pending_next_ = (pending_next_ + 1) % kLookAhead;
}

template <typename Step>
void NameSet::EachAhead(const std::vector<Hashed>& names, Step step) {
  Flush();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = 0; i < std::min(kBatchLookAhead, names.size()); ++i) {
    __builtin_prefetch(&slots_[names[i].hash & mask]);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i + kBatchLookAhead < names.size()) {
      __builtin_prefetch(&slots_[names[i + kBatchLookAhead].hash & mask]);
    }
    step(i);
  }
}

void NameSet::NumberAll(const std::vector<Hashed>& names, std::vector<std::uint32_t>& numbers) {
  numbers.resize(names.size());
  // Growing changes the table the prefetches were aimed at; that costs
  // time, not correctness.
  EachAhead(names, [&](std::size_t i) { numbers[i] = Enter(names[i]); });
}

void NameSet::FindAll(const std::vector<Hashed>& names, std::vector<std::uint32_t>& numbers) {
  numbers.resize(names.size());
  EachAhead(names, [&](std::size_t i) {
    const std::uint32_t number = slots_[Probe(names[i])].number;
    numbers[i] = number == 0 ? kAbsent : number - 1;
  });
}

std::vector<std::string_view> NameSet::SortedNames() {
  Flush();
  // Sorted by prefix, the full text only on a tie: most comparisons never
  // touch the text.
  std::vector<std::pair<std::uint64_t, std::string_view>> keyed;
  keyed.reserve(names_.size());
  for (std::string_view name : names_) keyed.emplace_back(ByteOrderPrefix(name), name);
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::string_view> sorted;
  sorted.reserve(keyed.size());
  for (const auto& entry : keyed) sorted.push_back(entry.second);
  return sorted;
}

std::vector<std::string_view> NameSet::TakeSortedNames() {
  Flush();
  // Moved out before the reset drops the set's contents; the same vector then takes the sorted
  // result.
  std::vector<std::string_view> names = std::move(names_);
  *this = NameSet();
  std::vector<std::pair<std::uint64_t, std::string_view>> keyed;
  keyed.reserve(names.size());
  for (std::string_view name : names) keyed.emplace_back(ByteOrderPrefix(name), name);
  std::sort(keyed.begin(), keyed.end());
  for (std::size_t i = 0; i < keyed.size(); ++i) names[i] = keyed[i].second;
  return names;
}

void NameSet::Flush() {
  // The oldest queued name. Adding kLookAhead keeps the unsigned difference from wrapping: with
  // pending_next_ 1 and four queued, (1 + 8 - 4) % 8 is 5, and the walk takes 5, 6, 7, 0.
  std::size_t first = (pending_next_ + kLookAhead - pending_count_) % kLookAhead;
  for (std::size_t i = 0; i < pending_count_; ++i) Enter(pending_[(first + i) % kLookAhead]);
  pending_count_ = 0;
}

std::size_t NameSet::Probe(const Hashed& name) const {
  const std::uint32_t tag = Tag(name.hash, name.name.size());
  const std::size_t mask = slots_.size() - 1;
  // The walk ends because Enter() keeps at least a quarter of the slots empty.
  for (std::size_t i = name.hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.number == 0) return i;
    // Equal prefixes and lengths of at most eight bytes mean equal names.
    if (slot.prefix == name.prefix && slot.tag == tag &&
        (name.name.size() <= 8 || names_[slot.number - 1] == name.name))
      return i;
  }
}

std::uint32_t NameSet::Enter(const Hashed& name) {
  // This refers into slots_, so the slot must be filled before Grow() replaces the array.
  Slot& slot = slots_[Probe(name)];
  if (slot.number != 0) return slot.number - 1;
  if (names_.size() >= kMaxNames) throw std::length_error("too many signal names");
  names_.push_back(name.name);
  slot = {name.prefix, Tag(name.hash, name.name.size()), static_cast<std::uint32_t>(names_.size())};
  const auto number = static_cast<std::uint32_t>(names_.size() - 1);
  // Linear probing stays short up to three quarters full; a fuller table
  // would cost probes, an emptier one memory that a large load needs.
  if (4 * names_.size() > 3 * slots_.size()) Grow();
  return number;
}

// The names are hashed again in the order they first appeared, which reads
// the text front to back.
void NameSet::Grow() {
  std::vector<Slot> grown(slots_.size() * 2);
  const std::size_t mask = grown.size() - 1;
  for (std::size_t index = 0; index < names_.size(); ++index) {
    const Hashed name = Hash(names_[index]);
    // Names in names_ are distinct, so the first empty slot will do without comparing. Numbers
    // already handed out stay valid.
    std::size_t i = name.hash & mask;
    while (grown[i].number != 0) i = (i + 1) & mask;
    grown[i] = {name.prefix, Tag(name.hash, name.name.size()),
                static_cast<std::uint32_t>(index + 1)};
  }
  slots_.swap(grown);
}

}  // namespace gatesim
