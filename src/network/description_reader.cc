#include "network/description_reader.h"

#include <optional>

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
    for (int i = 0; i < count; ++i) Get();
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

// First pass: one "i" or "o" element after its letter.
bool ReadSignalElement(Scanner& in, int letter, bool in_gate, NetworkTables& tables) {
  if (!in.Skip(letter == 'o' ? kOutputSkip : kInputSkip)) return false;
  std::optional<std::string_view> value = in.ReadValue();
  if (!value) return false;
  std::string name(*value);
  tables.Signals[name] = kUndefined;
  if (letter == 'i') {
    tables.InputNames.push_back(std::move(name));
  } else if (!in_gate) {
    tables.OutputNames.push_back(std::move(name));
  }
  return true;
}

void ReadSignals(std::string_view text, NetworkTables& tables) {
  Scanner in(text);
  bool in_gate = false;
  int c = in.Get();
  while (!in.AtEnd()) {
    if (c == '<') {
      int letter = in.Get();
      if (letter == 'g') {
        in_gate = true;
      } else if (letter == '/') {
        in_gate = false;
      } else if (letter == 'i' || letter == 'o') {
        if (!ReadSignalElement(in, letter, in_gate, tables)) return;
      }
    }
    c = in.Get();
  }
}

// Second pass: one gate after its "<g"; true when its closing element was
// found and the record appended.
bool ReadGate(Scanner& in, NetworkTables& tables) {
  GateRecord& gate = tables.WorkGate;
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
  tables.GateList.push_back(gate);
  return true;
}

void ReadGates(std::string_view text, NetworkTables& tables) {
  Scanner in(text);
  int c = in.Get();
  while (!in.AtEnd()) {
    if (c == '<' && in.Get() == 'g') {
      if (!ReadGate(in, tables)) return;
    }
    c = in.Get();
  }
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
