#include "diagnostics/description_lint.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "import/circuit_import.h"
#include "io/quoting.h"
#include "network/description_format.h"
#include "network/gate_types.h"

namespace gatesim {
namespace {

std::string Quote(std::string_view name) { return QuoteName(name); }

// "'not', 'or', 'and', 'xor'".
std::string TypeNameList() {
  std::string list;
  for (std::string_view name : kGateTypeNames) list += (list.empty() ? "" : ", ") + Quote(name);
  return list;
}

// Names and types are views of the text, which outlives the linter's work.
struct Entry {
  std::string_view name;
  bool is_input;
  std::size_t offset;
};

struct Gate {
  std::string_view type;
  std::size_t offset;
  std::vector<Entry> entries;  // in file order; a later entry of a name wins
};

class Linter {
 public:
  explicit Linter(std::string_view text) : text_(text) {}

  std::vector<Diagnostic> Run() {
    ScanSignals();
    ScanGates();
    CheckNetwork();
    CheckEnds();
    return Sorted();
  }

 private:
  void Warn(std::size_t offset, std::string message) { found_.emplace(offset, std::move(message)); }

  // Reads the counted stretch and the value of the element whose "<" is at
  // `open`; returns false (and warns) when the text ends first. On success
  // `value` is set and `next` is the offset after the closing "'".
  bool ReadElement(std::size_t open, std::string_view form, std::string_view& value,
                   std::size_t& next, bool check_form = true) {
    std::size_t start = open + 2 + form.size();
    if (start > text_.size()) {
      CutOff(open, "the description ends inside this element: it adds nothing");
      return false;
    }
    // Checked before the value's end is looked for: a value opened by a
    // double quote often runs on to the end of the text.
    if (check_form) CheckForm(open, form);
    std::size_t close = text_.find(kValueEnd, start);
    if (close == std::string_view::npos) {
      CutOff(open, "the description ends inside the value of this element: it adds nothing");
      return false;
    }
    value = text_.substr(start, close - start);
    next = close + 1;
    CheckValue(open, value);
    return true;
  }

  void CheckForm(std::size_t open, std::string_view form) {
    std::string_view counted = text_.substr(open + 2, form.size());
    if (counted == form) return;
    if (counted.substr(0, form.size() - 1) == form.substr(0, form.size() - 1) &&
        counted.back() == '"') {
      Warn(open,
           "the value opens with a double quote where the format takes a single quote: it runs "
           "on to the next single quote");
      return;
    }
    Warn(open, "the characters after '<" + std::string(1, text_[open + 1]) + "' are \"" +
                   EscapeText(counted, '"') + "\", not \"" + std::string(form) +
                   "\": the value starts at a shifted position");
  }

  void CheckValue(std::size_t open, std::string_view value) {
    if (value.empty()) {
      Warn(open, "the value is empty: the element may have one character too many before it");
    } else if (value.front() == '=' || value.front() == '"') {
      Warn(open, "the value " + Quote(value) + " starts with '" + std::string(1, value.front()) +
                     "': the count before the value is off");
    }
    // A name rarely holds either; a value that does has swallowed text up to
    // a later element's quote.
    std::string what, effect;
    if (value.find('\n') != std::string_view::npos) {
      what = "runs over a line end";
      effect = "its closing single quote is probably missing";
    }
    if (value.find('<') != std::string_view::npos) {
      what += (what.empty() ? "" : " and ") + std::string("holds '<'");
      effect += (effect.empty() ? "" : ", and ") + std::string("the elements in it are not read");
    }
    if (!what.empty()) Warn(open, "the value " + Quote(value) + " " + what + ": " + effect);
  }

  // A warning that the text ends too early; one is enough to tell.
  void CutOff(std::size_t offset, std::string message) {
    cut_off_ = true;
    Warn(offset, std::move(message));
  }

  // Marks of a text that is not what it seems: a byte order mark (passed over
  // like any text outside elements) and a last line without its line end
  // (most files cut off at a random byte end so).
  void CheckEnds() {
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text_.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      Warn(0,
           "the description starts with a UTF-8 byte order mark: it is passed over like other "
           "text outside elements");
    }
    if (!cut_off_ && !text_.empty() && text_.back() != '\n') {
      Warn(text_.size(), "the last line has no line end: the description may be cut off");
    }
  }

  void ScanSignals() {
    bool in_gate = false;
    std::size_t pos = 0;
    while ((pos = text_.find('<', pos)) != std::string_view::npos) {
      if (pos + 1 >= text_.size()) return;
      char letter = text_[pos + 1];
      std::size_t next = pos + 2;
      if (letter == kGateLetter) {
        in_gate = true;
      } else if (letter == kGateEndLetter) {
        in_gate = false;
      } else if (letter == kInputLetter || letter == kOutputLetter) {
        std::string_view value;
        if (!ReadElement(pos, letter == kInputLetter ? kInputForm : kOutputForm, value, next))
          return;
        if (letter == kInputLetter) {
          inputs_.emplace(value);
          if (!in_gate) declared_inputs_.emplace(value);
        } else if (!in_gate) {
          outputs_.emplace_back(value, pos);
        }
      }
      pos = next;
    }
  }

  void ScanGates() {
    std::size_t pos = 0;
    while ((pos = text_.find('<', pos)) != std::string_view::npos) {
      if (pos + 1 < text_.size() && text_[pos + 1] == kGateLetter) {
        if (!ReadGate(pos, pos)) return;
      } else {
        pos += 2;
      }
    }
  }

  // Reads the gate whose "<g" is at `open`; `next` becomes the offset after
  // its closing "/". False when the text ends first.
  bool ReadGate(std::size_t open, std::size_t& next) {
    std::string_view type;
    if (!ReadElement(open, kGateForm, type, next)) return false;
    Gate gate{type, open, {}};
    for (;;) {
      std::size_t entry = text_.find('<', next);
      if (entry == std::string_view::npos || entry + 1 >= text_.size()) {
        CutOff(open, "the description ends inside this gate: the gate is not added");
        return false;
      }
      char letter = text_[entry + 1];
      if (letter == kGateEndLetter) {
        next = entry + 2;
        break;
      }
      bool known = letter == kInputLetter || letter == kOutputLetter;
      if (!known) {
        Warn(entry, Quote(text_.substr(entry, 2)) +
                        " inside a gate is read as an output of the gate, " +
                        std::to_string(kOutputSkip) + " characters on");
      }
      std::string_view name;
      if (!ReadElement(entry, letter == kInputLetter ? kInputForm : kOutputForm, name, next,
                       known)) {
        return false;
      }
      if (name == "typ") {
        Warn(entry, "a signal named 'typ' replaces the gate's type with its role");
      }
      gate.entries.push_back({name, letter == kInputLetter, entry});
    }
    CheckGate(gate);
    gates_.push_back(std::move(gate));
    return true;
  }

  void CheckGate(const Gate& gate) {
    std::string lower(gate.type);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    bool named_typ = false;
    for (const Entry& entry : gate.entries) named_typ = named_typ || entry.name == "typ";
    if (!named_typ && !FindGateType(gate.type)) {
      Warn(gate.offset,
           "gate type " + Quote(gate.type) +
               (FindGateType(lower) ? " differs from " + Quote(lower) + " in letter case"
                                    : " is none of " + TypeNameList()) +
               ": the gate computes nothing");
    }
    if (!HasOutput(gate)) {
      Warn(gate.offset, "this gate has no outputs: its result goes nowhere");
    }
  }

  // Each name's role as the record keeps it: the entry written last wins.
  static std::map<std::string_view, const Entry*> FinalRoles(const Gate& gate) {
    std::map<std::string_view, const Entry*> roles;
    for (const Entry& entry : gate.entries) roles[entry.name] = &entry;
    return roles;
  }

  static bool HasOutput(const Gate& gate) {
    for (const auto& [name, entry] : FinalRoles(gate)) {
      if (!entry->is_input) return true;
    }
    return false;
  }

  using Drivers = std::map<std::string_view, std::vector<std::size_t>>;  // name -> gate indices

  // What gate `g` reads for its input `name`, told from what the reader
  // stores: every "<i" value, inside a gate or not, is also an input name,
  // so each vector sets it before any gate runs.
  void CheckGateInput(std::size_t g, std::string_view name, const Entry& entry,
                      const Drivers& drivers) {
    bool given = inputs_.count(name) > 0;
    auto driven = drivers.find(name);
    if (driven == drivers.end()) {
      if (!given) {
        Warn(entry.offset, "signal " + Quote(name) +
                               " is read here but no gate drives it and no vector gives it");
      } else if (!declared_inputs_.empty() && !declared_inputs_.count(name)) {
        // The file lists its inputs outside the gates, and this is not one.
        Warn(entry.offset, "signal " + Quote(name) +
                               " is read here but no gate drives it and it is not declared "
                               "outside gates: only the vector gives it a value, at the places "
                               "its input elements add to the input list");
      }
    } else if (driven->second.front() > g) {
      Warn(entry.offset,
           "signal " + Quote(name) + " is driven only by a later gate: this gate reads " +
               (given ? "the value the vector gives it (every gate input is an input name), "
                        "and the later gate's result only where the vector leaves it undefined"
                      : "the value it had before (from the previous vector)"));
    }
  }

  void CheckNetwork() {
    Drivers drivers;
    for (std::size_t g = 0; g < gates_.size(); ++g) {
      for (const auto& [name, entry] : FinalRoles(gates_[g])) {
        if (!entry->is_input) drivers[name].push_back(g);
      }
    }
    for (std::size_t g = 0; g < gates_.size(); ++g) {
      for (const auto& [name, entry] : FinalRoles(gates_[g])) {
        if (entry->is_input && name != "typ") CheckGateInput(g, name, *entry, drivers);
      }
    }
    for (const auto& [name, offset] : outputs_) {
      if (!drivers.count(name) && !inputs_.count(name)) {
        Warn(offset, "output " + Quote(name) +
                         " is driven by no gate and given by no vector: it stays undefined");
      }
    }
  }

  std::vector<Diagnostic> Sorted() const {
    std::vector<Diagnostic> result;
    std::size_t line = 1, line_start = 0, scanned = 0;
    for (const auto& [offset, message] : found_) {
      for (; scanned < offset; ++scanned) {
        if (text_[scanned] == '\n') {
          ++line;
          line_start = scanned + 1;
        }
      }
      result.push_back({line, offset - line_start + 1, message});
    }
    return result;
  }

  std::string_view text_;
  std::set<std::string_view> inputs_;                              // every input name the text adds
  std::set<std::string_view> declared_inputs_;                     // those declared outside gates
  std::vector<std::pair<std::string_view, std::size_t>> outputs_;  // outside gates, with offsets
  std::vector<Gate> gates_;
  std::set<std::pair<std::size_t, std::string>> found_;  // one warning per place and text
  bool cut_off_ = false;
};

}  // namespace

std::vector<Diagnostic> LintDescription(std::string_view text) { return Linter(text).Run(); }

std::string FormatWarning(const std::string& file, const Diagnostic& diagnostic) {
  return QuoteFileName(file) + ":" + std::to_string(diagnostic.line) + ":" +
         std::to_string(diagnostic.column) + ": warning: " + diagnostic.message;
}

std::size_t DeclarationCount(const NetworkTables& tables) {
  return tables.InputNames.size() + tables.OutputNames.size() + tables.GateList.size();
}

std::string NothingDeclaredWarning(std::string_view path) {
  std::string warning = "declares no inputs, outputs or gates";
  std::optional<CircuitFormat> format = FormatOfPath(path);
  if (!format) return warning;
  const char* kind = *format == CircuitFormat::kBench   ? "an ISCAS .bench file"
                     : *format == CircuitFormat::kAiger ? "an AIGER file"
                                                        : "a BLIF file";
  return warning + "; for " + kind + " use --import";
}

}  // namespace gatesim
