#include "diagnostics/vcd_writer.h"

#include <set>

namespace gatesim {
namespace {

// Short identifier codes over the printable characters "!" to "~".
std::string IdentifierCode(std::size_t index) {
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

std::string VcdReference(const std::string& name) {
  if (name.empty()) return "\\x";
  std::string reference;
  for (unsigned char c : name) {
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
  variables_.clear();
  header_written_ = false;
  return file_.Open(path);
}

void VcdWriter::WriteHeader(const NetworkTables& tables) {
  std::set<std::string> names;
  for (const auto& [name, value] : tables.Signals) names.emplace(name);
  for (const GateRecord& gate : tables.GateList) {
    for (const auto& [key, role] : gate) {
      if (key != kTypeKey || role == kRoleIn || role == kRoleOut) names.emplace(key);
    }
  }
  const std::set<std::string> inputs(tables.InputNames.begin(), tables.InputNames.end());
  const std::set<std::string> outputs(tables.OutputNames.begin(), tables.OutputNames.end());

  file_.Write("$version gatesim $end\n$timescale 1ns $end\n");
  for (const std::string& name : names) {
    variables_.push_back({name, IdentifierCode(variables_.size())});
  }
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
  scope("inputs", [&](const std::string& name) { return inputs.count(name) > 0; });
  scope("outputs", [&](const std::string& name) { return outputs.count(name) > 0; });
  scope("internal", [&](const std::string& name) {
    return inputs.count(name) == 0 && outputs.count(name) == 0;
  });
  file_.Write("$enddefinitions $end\n");
  header_written_ = true;
}

void VcdWriter::OnVector(std::uint64_t vector_number, const NetworkTables& tables,
                         std::string_view) {
  if (!header_written_) WriteHeader(tables);
  buffer_.assign(1, '#');
  buffer_ += std::to_string(vector_number - 1);
  buffer_ += '\n';
  bool first = vector_number == 1;
  if (first) buffer_ += "$dumpvars\n";
  for (Variable& variable : variables_) {
    if (variable.slot == nullptr) {
      // Entries of Signals stay where they are, so the pointer stays valid.
      auto found = tables.Signals.find(variable.name);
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
