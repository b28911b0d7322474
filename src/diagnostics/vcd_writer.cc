/*
 * Writes a run as a value change dump. Open resets the state, the first OnVector call writes the
 * header from the tables it is given, and every call then adds a time stamp and the values that
 * differ from those last written; Close ends the file. The variables carry the state between
 * calls: code, last shown value and a pointer into Signals, so the same tables must stay alive
 * from vector to vector.
 */
#include "diagnostics/vcd_writer.h"

#include <algorithm>

namespace gatesim {
namespace {

// Short identifier codes over the printable characters "!" to "~".
std::string IdentifierCode(std::size_t index) {
  // Digits in base 94, lowest first: 0 gives "!", 93 gives "~" and 94 gives "!" followed by the
  // next character after it. The loop tests at its end so that index 0 still gets one character.
  std::string code;
  do {
    code += static_cast<char>('!' + index % 94);
    index /= 94;
  } while (index > 0);
  return code;
}

char Shown(const LogicValue* slot) {
  if (slot == nullptr || *slot == kUndefined) return 'x';
  return *slot == 1 ? '1' : '0';
}

}  // namespace

std::string VcdReference(std::string_view name) {
  // No other name yields this, since an escape below always has two hex digits.
  if (name.empty()) return "\\x";
  std::string reference;
  for (unsigned char c : name) {
    // A blank would end the reference and brackets would read as a bit select, so a[3] becomes
    // a\x5b3\x5d. Escaping the backslash too keeps different names different.
    if (c > ' ' && c < 0x7f && c != '\\' && c != '[' && c != ']') {
      reference += static_cast<char>(c);
    } else {
      static const char kHex[] = "0123456789abcdef";
      reference += "\\x";
      reference += kHex[c >> 4];
      reference += kHex[c & 15];
    }
  }
  return reference;
}

FileStatus VcdWriter::Open(const std::string& path) {
  // Old entries would keep pointers into the tables of the previous run.
  variables_.clear();
  header_written_ = false;
  return file_.Open(path);
}

namespace {

// Sorted and without repeats, for binary_search.
void SortUnique(std::vector<std::string_view>& names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
}

}  // namespace

void VcdWriter::WriteHeader(const NetworkTables& tables) {
  std::vector<std::string_view> names;
  names.reserve(tables.Signals.size());
  for (const auto& [name, value] : tables.Signals) names.push_back(name);
  for (const GateRecord& gate : tables.GateList) {
    for (const auto& [key, role] : gate) {
      // The type entry of a gate is no signal, unless its role shows that a signal bears that same
      // name.
      if (key != kTypeKey || role == kRoleIn || role == kRoleOut) names.push_back(key);
    }
  }
  SortUnique(names);
  std::vector<std::string_view> inputs(tables.InputNames.begin(), tables.InputNames.end());
  std::vector<std::string_view> outputs(tables.OutputNames.begin(), tables.OutputNames.end());
  SortUnique(inputs);
  SortUnique(outputs);
  auto is_input = [&inputs](std::string_view name) {
    return std::binary_search(inputs.begin(), inputs.end(), name);
  };
  auto is_output = [&outputs](std::string_view name) {
    return std::binary_search(outputs.begin(), outputs.end(), name);
  };

  file_.Write("$version gatesim $end\n$timescale 1ns $end\n");
  variables_.reserve(names.size());
  for (std::string_view name : names) {
    variables_.push_back({name, IdentifierCode(variables_.size())});
  }
  // A name that is both input and output is declared in both scopes under one code, so a single
  // value change serves both.
  auto scope = [&](const char* scope_name, auto belongs) {
    std::string vars;
    for (const Variable& variable : variables_) {
      if (belongs(variable.name)) {
        vars += "$var wire 1 " + variable.code + " " + VcdReference(variable.name) + " $end\n";
      }
    }
    if (vars.empty()) return;  // some viewers dislike empty scopes
    file_.Write(std::string("$scope module ") + scope_name + " $end\n" + vars + "$upscope $end\n");
  };
  scope("inputs", is_input);
  scope("outputs", is_output);
  scope("internal", [&](std::string_view name) { return !is_input(name) && !is_output(name); });
  file_.Write("$enddefinitions $end\n");
  header_written_ = true;
}

void VcdWriter::OnVector(std::uint64_t vector_number, const NetworkTables& tables,
                         std::string_view) {
  if (!header_written_) WriteHeader(tables);
  buffer_.assign(1, '#');
  // Time starts at 0: vector 1 is written as #0.
  buffer_ += std::to_string(vector_number - 1);
  buffer_ += '\n';
  bool first = vector_number == 1;
  if (first) buffer_ += "$dumpvars\n";
  for (Variable& variable : variables_) {
    if (variable.slot == nullptr) {
      // Entries of Signals stay where they are, so the pointer stays valid.
      auto found = tables.Signals.find(variable.name);
      // A name without an entry stays null and is looked up again at the next vector.
      if (found != tables.Signals.end()) variable.slot = &found->second;
    }
    char shown = Shown(variable.slot);
    if (shown == variable.shown) continue;
    variable.shown = shown;
    buffer_ += shown;
    buffer_ += variable.code;
    buffer_ += '\n';
  }
  if (first) buffer_ += "$end\n";
  file_.Write(buffer_);
}

FileStatus VcdWriter::Close() { return file_.Close(); }

}  // namespace gatesim
