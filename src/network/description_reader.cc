#include "network/description_reader.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "network/text_input.h"

namespace gatesim {
namespace {

constexpr int kInputSkip = 9;    // "nput id='" after "<i"
constexpr int kOutputSkip = 10;  // "utput id='" after "<o", "ate type='" after "<g"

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

// Every name the first pass reads is set to -1, in whatever order: the
// names are collected, and each distinct one is stored once, in key order,
// so that the map is filled from its end instead of searched per element.
// The names are views into the description text; an open-addressing table
// finds repeats without an allocation per name.
class UndefinedNames {
 public:
  explicit UndefinedNames(std::size_t text_size) {
    std::size_t capacity = 1024;
    while (capacity < text_size / 64) capacity *= 2;
    slots_.resize(capacity);
  }

  void Add(std::string_view name) {
    if (2 * (distinct_.size() + 1) > slots_.size()) Grow();
    // Bit 0 set: a stored hash is never 0, which marks an empty slot.
    const std::size_t hash = std::hash<std::string_view>()(name) | 1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.hash == 0) {
        slot = {hash, static_cast<std::uint32_t>(distinct_.size())};
        distinct_.push_back(name);
        return;
      }
      if (slot.hash == hash && distinct_[slot.index] == name) return;
    }
  }

  void Store(SignalMap& signals) {
    // Sorted by their first eight bytes read as a big-endian number (the
    // byte order of the map's keys), the full text only on a tie: most
    // comparisons then never touch the text.
    std::vector<std::pair<std::uint64_t, std::string_view>> keyed;
    keyed.reserve(distinct_.size());
    for (std::string_view name : distinct_) keyed.emplace_back(Prefix(name), name);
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
  struct Slot {
    std::size_t hash = 0;
    std::uint32_t index = 0;  // into distinct_
  };

  // Equal prefixes for a name and its extension by zero bytes are fine: the
  // tie is broken by the full texts.
  static std::uint64_t Prefix(std::string_view name) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i) {
      prefix <<= 8;
      if (i < name.size()) prefix |= static_cast<unsigned char>(name[i]);
    }
    return prefix;
  }

  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.hash == 0) continue;
      std::size_t i = slot.hash & mask;
      while (slots_[i].hash != 0) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::vector<std::string_view> distinct_;
};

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
  gate[kTypeKey] = std::string(*type);
  for (;;) {
    if (!in.SkipPastOpen()) return false;
    int letter = in.Get();
    if (in.AtEnd()) return false;
    if (letter == '/') break;
    bool is_input = letter == 'i';
    if (!in.Skip(is_input ? kInputSkip : kOutputSkip)) return false;
    std::optional<std::string_view> name = in.ReadValue();
    if (!name) return false;
    gate[std::string(*name)] = is_input ? kRoleIn : kRoleOut;
  }
  return true;
}

// Each gate is read into a record of its own and moved into GateList;
// WorkGate ends as the reader leaves it, holding the last gate read (whole
// or cut off).
void ReadGates(std::string_view text, NetworkTables& tables) {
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
