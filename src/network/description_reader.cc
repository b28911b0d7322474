#include "network/description_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <future>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "network/text_input.h"

namespace gatesim {
namespace {

constexpr int kInputSkip = 9;    // "nput id='" after "<i"
constexpr int kOutputSkip = 10;  // "utput id='" after "<o", "ate type='" after "<g"

// "<i", the skipped characters and the closing "'" of an input element; a
// gate adds the "</" that closes it.
constexpr std::size_t kMinInputElementBytes = 2 + kInputSkip + 1;
constexpr std::size_t kMinGateBytes = 2 + kOutputSkip + 1 + 2;

// Below this size a second thread costs more than it saves.
constexpr std::size_t kParallelLoadBytes = 1 << 20;

// A cursor over the text with the end-of-file indicator of a C stream: the
// first read that finds no character sets it.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  int Get() {
    if (pos_ < text_.size()) return static_cast<unsigned char>(text_[pos_++]);
    at_end_ = true;
    return kEndOfFile;
  }

  bool AtEnd() const { return at_end_; }

  // Discards `count` characters; false when the text ends first.
  bool Skip(int count) {
    if (text_.size() - pos_ < static_cast<std::size_t>(count)) {
      pos_ = text_.size();
      at_end_ = true;
    } else {
      pos_ += static_cast<std::size_t>(count);
    }
    return !at_end_;
  }

  // Reads up to the next "'" and consumes it; nullopt when the text ends
  // before one.
  std::optional<std::string_view> ReadValue() {
    std::size_t close = text_.find('\'', pos_);
    if (close == std::string_view::npos) {
      pos_ = text_.size();
      at_end_ = true;
      return std::nullopt;
    }
    std::string_view value = text_.substr(pos_, close - pos_);
    pos_ = close + 1;
    return value;
  }

  // Reads characters until one is "<"; false when the text ends first.
  bool SkipPastOpen() {
    std::size_t open = text_.find('<', pos_);
    if (open == std::string_view::npos) {
      pos_ = text_.size();
      at_end_ = true;
      return false;
    }
    pos_ = open + 1;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  bool at_end_ = false;
};

// The first eight bytes of a name read as a big-endian number, zero-padded:
// comparing these compares the names by bytes, as the map orders them, up to
// a tie. A tie between names of at most eight bytes is broken by length.
std::uint64_t Prefix(std::string_view name) {
  std::uint64_t prefix = 0;
  std::memcpy(&prefix, name.data(), std::min<std::size_t>(name.size(), 8));
  if constexpr (std::endian::native == std::endian::little) prefix = __builtin_bswap64(prefix);
  return prefix;
}

std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

std::uint64_t Hash(std::string_view name, std::uint64_t prefix) {
  std::uint64_t hash = Mix(prefix ^ (name.size() * 0x9e3779b97f4a7c15ULL));
  for (std::size_t at = 8; at < name.size(); at += 8) {
    std::uint64_t chunk = 0;
    std::memcpy(&chunk, name.data() + at, std::min<std::size_t>(name.size() - at, 8));
    hash = Mix(hash ^ chunk);
  }
  return hash;
}

// Every name the first pass reads is set to -1, in whatever order: the
// names are collected, and each distinct one is stored once, in key order,
// so that the map is filled from its end instead of searched per element.
//
// The distinct names are views into the description text, in the order they
// first appear. An open-addressing table of 16-byte slots finds repeats; a
// slot holds a name's first eight bytes, so a name of at most eight bytes
// is told apart without reading the text. A name's slot is fetched ahead
// while the next few names are read, so that the cache misses of the probes
// overlap instead of following one another.
class UndefinedNames {
 public:
  explicit UndefinedNames(std::size_t text_size) {
    std::size_t capacity = 1024;
    while (capacity < text_size / 32) capacity *= 2;
    slots_.resize(capacity);
  }

  void Add(std::string_view name) {
    const std::uint64_t prefix = Prefix(name);
    const std::uint64_t hash = Hash(name, prefix);
    __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
    if (pending_count_ == kLookAhead) {
      Enter(pending_[pending_next_]);
    } else {
      ++pending_count_;
    }
    pending_[pending_next_] = {name, prefix, hash};
    pending_next_ = (pending_next_ + 1) % kLookAhead;
  }

  void Store(SignalMap& signals) {
    Flush();
    // Sorted by prefix, the full text only on a tie: most comparisons never
    // touch the text.
    std::vector<std::pair<std::uint64_t, std::string_view>> keyed;
    keyed.reserve(names_.size());
    for (std::string_view name : names_) keyed.emplace_back(Prefix(name), name);
    std::sort(keyed.begin(), keyed.end());
    if (signals.empty()) {
      for (const auto& [prefix, name] : keyed)
        signals.emplace_hint(signals.end(), name, kUndefined);
      return;
    }
    auto hint = signals.begin();
    for (const auto& [prefix, name] : keyed) {
      hint = signals.insert_or_assign(hint, std::string(name), kUndefined);
      ++hint;
    }
  }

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

  static std::uint32_t Tag(std::uint64_t hash, std::size_t size) {
    return static_cast<std::uint32_t>(hash >> 32 & 0xffffff00U) |
           static_cast<std::uint32_t>(std::min<std::size_t>(size, 255));
  }

  void Flush() {
    std::size_t first = (pending_next_ + kLookAhead - pending_count_) % kLookAhead;
    for (std::size_t i = 0; i < pending_count_; ++i) Enter(pending_[(first + i) % kLookAhead]);
    pending_count_ = 0;
  }

  void Enter(const Pending& pending) {
    const std::uint32_t tag = Tag(pending.hash, pending.name.size());
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = pending.hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.number == 0) {
        if (names_.size() >= kMaxNames) throw std::length_error("too many signal names");
        names_.push_back(pending.name);
        slot = {pending.prefix, tag, static_cast<std::uint32_t>(names_.size())};
        if (2 * names_.size() > slots_.size()) Grow();
        return;
      }
      // Equal prefixes and lengths of at most eight bytes mean equal names.
      if (slot.prefix == pending.prefix && slot.tag == tag &&
          (pending.name.size() <= 8 || names_[slot.number - 1] == pending.name))
        return;
    }
  }

  // The names are hashed again in the order they first appeared, which
  // reads the text front to back.
  void Grow() {
    std::vector<Slot> grown(slots_.size() * 2);
    const std::size_t mask = grown.size() - 1;
    for (std::size_t index = 0; index < names_.size(); ++index) {
      std::string_view name = names_[index];
      const std::uint64_t prefix = Prefix(name);
      const std::uint64_t hash = Hash(name, prefix);
      std::size_t i = hash & mask;
      while (grown[i].number != 0) i = (i + 1) & mask;
      grown[i] = {prefix, Tag(hash, name.size()), static_cast<std::uint32_t>(index + 1)};
    }
    slots_.swap(grown);
  }

  static constexpr std::size_t kMaxNames = 0xffffffffU;

  std::vector<Slot> slots_;
  std::vector<std::string_view> names_;
  Pending pending_[kLookAhead];
  std::size_t pending_count_ = 0;
  std::size_t pending_next_ = 0;
};

// How many times "<" followed by `letter` occurs: an upper bound on the
// elements of that letter. Counted in blocks of 64 bytes so that the
// compiler can compare many bytes at once.
std::size_t CountElementStarts(std::string_view text, char letter) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const auto wanted = static_cast<unsigned char>(letter);
  std::size_t count = 0;
  std::size_t i = 1;
  for (; i + 64 <= text.size(); i += 64) {
    unsigned block = 0;
    for (std::size_t k = 0; k < 64; ++k)
      block += (bytes[i + k - 1] == '<') & (bytes[i + k] == wanted);
    count += block;
  }
  for (; i < text.size(); ++i) count += (bytes[i - 1] == '<') & (bytes[i] == wanted);
  return count;
}

// Growing a large list by doubling copies it and touches twice its memory;
// room made once for the elements that the text can hold avoids both. An
// element takes at least `element_bytes` bytes of text, which caps the room
// that a text of "<" and letters alone could ask for. The room is only a
// help: when it cannot be had, the list grows as it would anyway.
template <typename List>
void MakeRoomForElements(List& list, std::string_view text, char letter,
                         std::size_t element_bytes) {
  std::size_t wanted =
      list.size() + std::min(CountElementStarts(text, letter), text.size() / element_bytes);
  if (wanted <= list.capacity()) return;
  try {
    list.reserve(std::max(wanted, 2 * list.capacity()));
  } catch (const std::exception&) {
  }
}

// First pass: one "i" or "o" element after its letter.
bool ReadSignalElement(Scanner& in, int letter, bool in_gate, NetworkTables& tables,
                       UndefinedNames& names) {
  if (!in.Skip(letter == 'o' ? kOutputSkip : kInputSkip)) return false;
  std::optional<std::string_view> value = in.ReadValue();
  if (!value) return false;
  names.Add(*value);
  if (letter == 'i') {
    tables.InputNames.emplace_back(*value);
  } else if (!in_gate) {
    tables.OutputNames.emplace_back(*value);
  }
  return true;
}

void ReadSignals(std::string_view text, NetworkTables& tables) {
  MakeRoomForElements(tables.InputNames, text, 'i', kMinInputElementBytes);
  Scanner in(text);
  UndefinedNames names(text.size());
  bool in_gate = false;
  // Only the letter after each "<" matters; the rest is skipped in one go.
  while (in.SkipPastOpen()) {
    int letter = in.Get();
    if (letter == 'g') {
      in_gate = true;
    } else if (letter == '/') {
      in_gate = false;
    } else if (letter == 'i' || letter == 'o') {
      if (!ReadSignalElement(in, letter, in_gate, tables, names)) break;
    }
  }
  names.Store(tables.Signals);
}

// Second pass: one gate after its "<g", read into `gate`; true when its
// closing element was found.
bool ReadGate(Scanner& in, GateRecord& gate) {
  gate.clear();
  if (!in.Skip(kOutputSkip)) return false;
  std::optional<std::string_view> type = in.ReadValue();
  if (!type) return false;
  gate.emplace(kTypeKey, *type);
  for (;;) {
    if (!in.SkipPastOpen()) return false;
    int letter = in.Get();
    if (in.AtEnd()) return false;
    if (letter == '/') break;
    bool is_input = letter == 'i';
    if (!in.Skip(is_input ? kInputSkip : kOutputSkip)) return false;
    std::optional<std::string_view> name = in.ReadValue();
    if (!name) return false;
    // A name met again in the same gate takes the later role.
    const std::string_view role = is_input ? kRoleIn : kRoleOut;
    auto [entry, added] = gate.try_emplace(std::string(*name), role);
    if (!added) entry->second = role;
  }
  return true;
}

// Each gate is read into a record of its own and moved into GateList;
// WorkGate ends as the reader leaves it, holding the last gate read (whole
// or cut off).
void ReadGates(std::string_view text, NetworkTables& tables) {
  MakeRoomForElements(tables.GateList, text, 'g', kMinGateBytes);
  Scanner in(text);
  GateRecord gate;
  bool any_gate = false;
  bool last_appended = false;
  while (in.SkipPastOpen()) {
    if (in.Get() != 'g') continue;
    any_gate = true;
    last_appended = ReadGate(in, gate);
    if (!last_appended) break;
    tables.GateList.push_back(std::move(gate));
  }
  if (!any_gate) return;
  tables.WorkGate = last_appended ? tables.GateList.back() : std::move(gate);
}

}  // namespace

void LoadDescriptionText(NetworkTables& tables, std::string_view text) {
  // The passes share nothing but the text: the first fills Signals and the
  // two name lists, the second GateList and WorkGate. A large text reads
  // its signals on a second thread while this one reads the gates. The gates
  // take most of the memory, and the calling thread's heap grows in larger
  // steps than a new thread's does.
  if (text.size() >= kParallelLoadBytes) {
    std::future<void> signals;
    try {
      signals = std::async(std::launch::async, [&tables, text] { ReadSignals(text, tables); });
    } catch (const std::system_error&) {
      // No thread to be had: read the passes one after the other.
    }
    if (signals.valid()) {
      ReadGates(text, tables);  // on an exception, ~future waits for the signals
      signals.get();
      return;
    }
  }
  ReadSignals(text, tables);
  ReadGates(text, tables);
}

FileStatus LoadDescription(NetworkTables& tables, const std::string& path) {
  std::string text;
  if (FileStatus error = ReadTextFile(path, text)) return error;
  LoadDescriptionText(tables, text);
  return std::nullopt;
}

}  // namespace gatesim
