#include "network/description_reader.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <future>
#include <optional>
#include <system_error>
#include <vector>

#include "io/text_input.h"
#include "network/description_format.h"
#include "network/name_set.h"

namespace gatesim {
namespace {

// "<i", the skipped characters and the closing "'" of an input element; a
// gate adds the "</" that closes it.
constexpr std::size_t kMinInputElementBytes = 2 + kInputSkip + 1;
constexpr std::size_t kMinGateBytes = 2 + kGateSkip + 1 + 2;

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
  bool Skip(std::size_t count) {
    if (text_.size() - pos_ < count) {
      pos_ = text_.size();
      at_end_ = true;
    } else {
      pos_ += count;
    }
    return !at_end_;
  }

  // Reads up to the next "'" and consumes it; nullopt when the text ends
  // before one.
  std::optional<std::string_view> ReadValue() {
    std::size_t close = text_.find(kValueEnd, pos_);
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

// Every name the first pass reads is set to -1, in whatever order: each
// distinct name is entered once, all in one merge. The name table is gone
// before Signals grows.
void StoreUndefined(NameSet& names, SignalTable& signals) {
  signals.AssignSorted(names.TakeSortedNames(), kUndefined);
}

// Growing a large list by doubling copies it and touches twice its memory;
// room made once for the most elements that the text can hold avoids both.
// An element takes at least `element_bytes` bytes of text. Room that is
// never used is never touched, so it costs address space only. The room is
// only a help: when it cannot be had, the list grows as it would anyway.
template <typename List>
void MakeRoomForElements(List& list, std::string_view text, std::size_t element_bytes) {
  const std::size_t wanted = list.size() + text.size() / element_bytes;
  if (wanted <= list.capacity()) return;
  try {
    list.reserve(std::max(wanted, 2 * list.capacity()));
  } catch (const std::exception&) {
  }
}

// First pass: one "i" or "o" element after its letter.
bool ReadSignalElement(Scanner& in, int letter, bool in_gate, NetworkTables& tables,
                       NameSet& names) {
  if (!in.Skip(letter == kOutputLetter ? kOutputSkip : kInputSkip)) return false;
  std::optional<std::string_view> value = in.ReadValue();
  if (!value) return false;
  names.Add(*value);
  if (letter == kInputLetter) {
    tables.InputNames.emplace_back(*value);
  } else if (!in_gate) {
    tables.OutputNames.emplace_back(*value);
  }
  return true;
}

void ReadSignals(std::string_view text, NetworkTables& tables) {
  MakeRoomForElements(tables.InputNames, text, kMinInputElementBytes);
  Scanner in(text);
  NameSet names(text.size());
  bool in_gate = false;
  // Only the letter after each "<" matters; the rest is skipped in one go.
  while (in.SkipPastOpen()) {
    int letter = in.Get();
    if (letter == kGateLetter) {
      in_gate = true;
    } else if (letter == kGateEndLetter) {
      in_gate = false;
    } else if (letter == kInputLetter || letter == kOutputLetter) {
      if (!ReadSignalElement(in, letter, in_gate, tables, names)) break;
    }
  }
  StoreUndefined(names, tables.Signals);
}

// Second pass: one gate after its "<g", its entries given to `gate` in the
// order they come; true when its closing element was found.
bool ReadGate(Scanner& in, GateRecord::Builder& gate) {
  if (!in.Skip(kGateSkip)) return false;
  std::optional<std::string_view> type = in.ReadValue();
  if (!type) return false;
  gate.Add(kTypeKey, *type);
  for (;;) {
    if (!in.SkipPastOpen()) return false;
    int letter = in.Get();
    if (in.AtEnd()) return false;
    if (letter == kGateEndLetter) break;
    bool is_input = letter == kInputLetter;
    if (!in.Skip(is_input ? kInputSkip : kOutputSkip)) return false;
    std::optional<std::string_view> name = in.ReadValue();
    if (!name) return false;
    // A name met again in the same gate takes the later role (the builder's
    // rule), and so does "typ" after the type.
    gate.Add(*name, is_input ? kRoleIn : kRoleOut);
  }
  return true;
}

// Each gate is read into a record of its own and moved into GateList;
// WorkGate ends as the reader leaves it, holding the last gate read (whole
// or cut off).
void ReadGates(std::string_view text, NetworkTables& tables) {
  MakeRoomForElements(tables.GateList, text, kMinGateBytes);
  Scanner in(text);
  GateRecord::Builder gate;
  bool any_gate = false;
  bool last_appended = false;
  while (in.SkipPastOpen()) {
    if (in.Get() != kGateLetter) continue;
    any_gate = true;
    last_appended = ReadGate(in, gate);
    if (!last_appended) break;
    tables.GateList.push_back(gate.Build());
  }
  if (!any_gate) return;
  tables.WorkGate = last_appended ? tables.GateList.back() : gate.Build();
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
