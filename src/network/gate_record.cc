/*
 * Keeps a gate as one malloc'd block of packed, key-sorted entries, with a null block for an empty
 * record. Entries are decoded by advancing a byte pointer: GetKey must come first, then GetText or
 * SkipText, as each part's length is known only on reaching it. Lookups go through Locate; changes
 * are encoded by PutEntry and handed to Splice, which builds a new block and frees the old.
 * Builder encodes a whole record first and splices it in once.
 */
#include "network/gate_record.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace gatesim {
namespace {

// An entry: the key's length (7 bits a byte, low first), the key's bytes, a
// text code, and for kOtherText the text's length and bytes. The texts the
// tables hold nearly always have a code of their own. A text is stored under
// its code whenever it has one, so equal records have equal bytes.
constexpr std::array<std::string_view, 7> kCodedTexts = {"in", "out", "",   "not",
                                                         "or", "and", "xor"};
// One past the last code, so it cannot collide with an index that CodeOf finds.
constexpr unsigned char kOtherText = kCodedTexts.size();

unsigned char CodeOf(std::string_view text) {
  for (std::size_t code = 0; code < kCodedTexts.size(); ++code) {
    if (text == kCodedTexts[code]) return static_cast<unsigned char>(code);
  }
  return kOtherText;
}

// A set high bit says that more bytes follow. Length 300 goes out as 0xAC 0x02: the low seven
// bits, 44, with the flag, then 300 >> 7 = 2. Lengths under 128 take one byte.
void PutLength(std::vector<unsigned char>& out, std::size_t length) {
  while (length >= 0x80) {
    out.push_back(static_cast<unsigned char>(length | 0x80));
    length >>= 7;
  }
  out.push_back(static_cast<unsigned char>(length));
}

std::size_t GetLength(const unsigned char*& at) {
  std::size_t length = 0;
  for (unsigned shift = 0;; shift += 7) {
    unsigned char byte = *at++;
    length |= static_cast<std::size_t>(byte & 0x7f) << shift;
    if (byte < 0x80) return length;
  }
}

// Key "a" with text "in" takes three bytes: 1, 'a', 0. With "nand", which has no code, it takes
// eight: 1, 'a', 7, 4 and the four letters.
void PutEntry(std::vector<unsigned char>& out, std::string_view key, std::string_view text) {
  PutLength(out, key.size());
  out.insert(out.end(), key.begin(), key.end());
  unsigned char code = CodeOf(text);
  out.push_back(code);
  if (code != kOtherText) return;
  PutLength(out, text.size());
  out.insert(out.end(), text.begin(), text.end());
}

// The view points into the block, not at a copy, and `at` moves on to the text code, where GetText
// and SkipText expect it.
std::string_view GetKey(const unsigned char*& at) {
  std::size_t length = GetLength(at);
  std::string_view key(reinterpret_cast<const char*>(at), length);
  at += length;
  return key;
}

std::string_view GetText(const unsigned char*& at) {
  unsigned char code = *at++;
  if (code != kOtherText) return kCodedTexts[code];
  return GetKey(at);  // the same form as a key
}

// The entry's bytes past its key.
const unsigned char* SkipText(const unsigned char* at) {
  if (*at++ != kOtherText) return at;
  std::size_t length = GetLength(at);
  return at + length;
}

}  // namespace

GateRecord::value_type GateRecord::const_iterator::operator*() const {
  const unsigned char* at = at_;
  std::string_view key = GetKey(at);
  return {key, GetText(at)};
}

GateRecord::const_iterator& GateRecord::const_iterator::operator++() {
  GetKey(at_);
  at_ = SkipText(at_);
  return *this;
}

GateRecord::Text::operator std::string_view() const {
  const unsigned char* at = record_.entries() + entry_;
  GetKey(at);
  return GetText(at);
}

// Rebuilds just this entry. The bytes ahead of it do not change, so entry_ still finds it in the
// new block; a Text holds only while the entries before its own keep their total size.
GateRecord::Text& GateRecord::Text::operator=(std::string_view text) {
  const unsigned char* start = record_.entries();
  const unsigned char* at = start + entry_;
  const std::string_view key = GetKey(at);
  const std::size_t end = static_cast<std::size_t>(SkipText(at) - start);
  std::vector<unsigned char> entry;
  PutEntry(entry, key, text);  // `key` views the old block, which Splice frees last
  record_.Splice(entry_, end, entry, 0);
  return *this;
}

// The entries are views, so the characters handed to Add must live until this returns.
GateRecord GateRecord::Builder::Build() {
  // Sorted by key, the later of equal keys first: the first of each run is
  // the one to keep.
  order_.resize(entries_.size());
  for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
  // The index stands for the order of arrival: keys a, b, a sort to indexes 2, 0, 1, and the loop
  // below then keeps 2, drops 0 and keeps 1.
  std::sort(order_.begin(), order_.end(), [this](std::size_t a, std::size_t b) {
    int by_key = entries_[a].first.compare(entries_[b].first);
    return by_key != 0 ? by_key < 0 : a > b;
  });
  bytes_.clear();
  std::size_t count = 0;
  for (std::size_t i = 0; i < order_.size(); ++i) {
    const value_type& entry = entries_[order_[i]];
    if (i > 0 && entries_[order_[i - 1]].first == entry.first) continue;
    PutEntry(bytes_, entry.first, entry.second);
    ++count;
  }
  entries_.clear();
  GateRecord record;
  if (count > 0) record.Splice(0, 0, bytes_, static_cast<int>(count));
  return record;
}

GateRecord::GateRecord(std::initializer_list<value_type> entries) {
  Builder builder;
  // Given backwards, the first of equal keys is the later one, which wins.
  for (auto entry = std::rbegin(entries); entry != std::rend(entries); ++entry) {
    builder.Add(entry->first, entry->second);
  }
  *this = builder.Build();
}

GateRecord::GateRecord(const GateRecord& other) {
  if (other.block_ == nullptr) return;
  const std::size_t size = sizeof(Header) + other.header().bytes;
  block_ = static_cast<unsigned char*>(std::malloc(size));
  if (block_ == nullptr) throw std::bad_alloc();
  std::memcpy(block_, other.block_, size);
}

GateRecord& GateRecord::operator=(const GateRecord& other) {
  // The copy is complete before the old block is freed, so a failed allocation leaves this record
  // as it was.
  if (this != &other) *this = GateRecord(other);
  return *this;
}

GateRecord& GateRecord::operator=(GateRecord&& other) noexcept {
  if (this != &other) {
    std::free(block_);
    block_ = std::exchange(other.block_, nullptr);
  }
  return *this;
}

GateRecord::~GateRecord() { std::free(block_); }

GateRecord::Header GateRecord::header() const {
  Header header;
  std::memcpy(&header, block_, sizeof(Header));
  return header;
}

std::size_t GateRecord::size() const { return block_ == nullptr ? 0 : header().count; }

// Null here and in entries_end() for an empty record makes begin() equal end() and gives Locate
// nothing to walk.
const unsigned char* GateRecord::entries() const {
  return block_ == nullptr ? nullptr : block_ + sizeof(Header);
}

const unsigned char* GateRecord::entries_end() const {
  return block_ == nullptr ? nullptr : entries() + header().bytes;
}

GateRecord::const_iterator GateRecord::begin() const { return const_iterator(entries()); }

GateRecord::const_iterator GateRecord::end() const { return const_iterator(entries_end()); }

// Entries differ in size, so the search walks from the front; key order lets it stop at the first
// key not below `key`. With a and c held, looking for b stops at c, whose offset is where b goes
// in.
std::size_t GateRecord::Locate(std::string_view key, bool& found) const {
  const unsigned char* start = entries();
  const unsigned char* end = entries_end();
  const unsigned char* at = start;
  while (at != end) {
    const unsigned char* entry = at;
    int order = GetKey(at).compare(key);
    if (order >= 0) {
      found = order == 0;
      return static_cast<std::size_t>(entry - start);
    }
    at = SkipText(at);
  }
  found = false;
  return static_cast<std::size_t>(end - start);
}

GateRecord::const_iterator GateRecord::find(std::string_view key) const {
  bool found = false;
  std::size_t entry = Locate(key, found);
  return found ? const_iterator(entries() + entry) : end();
}

GateRecord::Text GateRecord::operator[](std::string_view key) {
  bool found = false;
  std::size_t entry = Locate(key, found);
  if (!found) {
    std::vector<unsigned char> bytes;
    PutEntry(bytes, key, "");
    // An empty range replaces nothing, so this inserts, and the new entry starts at `entry`.
    Splice(entry, entry, bytes, 1);
  }
  return Text(*this, entry);
}

std::size_t GateRecord::erase(std::string_view key) {
  bool found = false;
  std::size_t entry = Locate(key, found);
  if (!found) return 0;
  const unsigned char* at = entries() + entry;
  GetKey(at);
  Splice(entry, static_cast<std::size_t>(SkipText(at) - entries()), {}, -1);
  return 1;
}

void GateRecord::clear() {
  std::free(block_);
  block_ = nullptr;
}

void GateRecord::Splice(std::size_t from, std::size_t to, const std::vector<unsigned char>& with,
                        int count_change) {
  const Header old = block_ == nullptr ? Header{0, 0} : header();
  const std::size_t bytes = old.bytes - (to - from) + with.size();
  const std::uint32_t count = old.count + count_change;
  // A block never stands for zero entries, since empty() and operator== go by the null pointer.
  if (count == 0) return clear();
  if (bytes > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("a gate record of 4 GiB or more");
  }
  auto* block = static_cast<unsigned char*>(std::malloc(sizeof(Header) + bytes));
  if (block == nullptr) throw std::bad_alloc();
  const Header header{static_cast<std::uint32_t>(bytes), count};
  std::memcpy(block, &header, sizeof(Header));
  unsigned char* out = block + sizeof(Header);
  const unsigned char* in = entries();
  if (from > 0) std::memcpy(out, in, from);
  if (!with.empty()) std::memcpy(out + from, with.data(), with.size());
  if (old.bytes > to) std::memcpy(out + from + with.size(), in + to, old.bytes - to);
  // Freed last: until here `in` reads the old block, and a throw above leaves the record
  // untouched.
  std::free(block_);
  block_ = block;
}

// Sorted keys and a fixed code per text give each content a single encoding, so the bytes can be
// compared whatever order the keys were entered in.
bool operator==(const GateRecord& a, const GateRecord& b) {
  if (a.block_ == nullptr || b.block_ == nullptr) return a.block_ == b.block_;
  const GateRecord::Header header = a.header();
  const GateRecord::Header other = b.header();
  return header.bytes == other.bytes && header.count == other.count &&
         std::memcmp(a.entries(), b.entries(), header.bytes) == 0;
}

}  // namespace gatesim
