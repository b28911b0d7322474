#include "import_checks.h"

#include <algorithm>
#include <set>
#include <vector>

#include "fuzz_checks.h"
#include "network/description_reader.h"
#include "simulation/evaluation.h"

namespace gatesim::fuzz {
namespace {

constexpr CircuitFormat kFormats[] = {CircuitFormat::kBench, CircuitFormat::kAiger,
                                      CircuitFormat::kBlif};
constexpr std::size_t kCutsPerFile = 24;

bool SameTables(const NetworkTables& a, const NetworkTables& b) {
  return a.Signals == b.Signals && a.InputNames == b.InputNames && a.OutputNames == b.OutputNames &&
         a.GateList == b.GateList && a.WorkGate == b.WorkGate;
}

NetworkTables EarlierNetwork() {
  NetworkTables earlier;
  LoadDescriptionText(earlier,
                      "<output id='Y'/><gate type='and'><input id='A'/>"
                      "<output id='Y'/></gate>");
  return earlier;
}

// Signals that are neither inputs nor driven by a record.
std::set<std::string> Undriven(const NetworkTables& tables) {
  std::set<std::string> undriven;
  for (const auto& [name, value] : tables.Signals) undriven.emplace(name);
  for (std::string_view input : tables.InputNames) undriven.erase(std::string(input));
  for (const GateRecord& record : tables.GateList) {
    for (const auto& [name, role] : record) {
      if (role == kRoleOut) undriven.erase(std::string(name));
    }
  }
  return undriven;
}

// Gates in driving order compute every signal in one pass once the inputs
// and the nets nothing drives are set; helpers and outputs included, nothing
// may stay -1.
std::string CheckOnePass(NetworkTables& tables, std::size_t warnings) {
  std::set<std::string> undriven = Undriven(tables);
  if (undriven.size() != warnings) {
    return std::to_string(undriven.size()) + " nets that nothing drives, but " +
           std::to_string(warnings) + " warnings";
  }
  for (std::size_t i = 0; i < tables.InputNames.size(); ++i) {
    ValueOf(tables.Signals, tables.InputNames[i]) = static_cast<LogicValue>(i % 2);
  }
  for (const std::string& name : undriven) tables.Signals[name] = 0;
  EvaluatePass(tables);
  for (const auto& [name, value] : tables.Signals) {
    if (value == kUndefined)
      return "signal '" + std::string(name) + "' is undefined after one pass";
  }
  return "";
}

// The cut drops its .bench line's statement whole or leaves it whole: the
// line up to the cut is blank, or the same as the whole line once comments
// and trailing blanks go.
bool KeepsBenchLine(std::string_view file, std::size_t cut) {
  std::size_t start = file.rfind('\n', cut == 0 ? 0 : cut - 1);
  start = start == std::string_view::npos || cut == 0 ? 0 : start + 1;
  std::size_t end = std::min(file.find('\n', cut), file.size());
  auto statement = [](std::string_view line) {
    line = line.substr(0, line.find('#'));
    std::size_t last = line.find_last_not_of(" \t\r");
    return last == std::string_view::npos ? std::string_view() : line.substr(0, last + 1);
  };
  std::string_view kept = statement(file.substr(start, cut - start));
  return kept.find_first_not_of(" \t") == std::string_view::npos ||
         kept == statement(file.substr(start, end - start));
}

// The cut follows a line end, or what follows it starts a symbol table
// entry (i<k>, o<k>) or an empty line, which the symbol table passes over;
// in a binary file either may follow the last delta.
bool AtAigerEntry(std::string_view file, std::size_t cut) {
  if (cut > 0 && file[cut - 1] == '\n') return true;
  if (cut < file.size() && file[cut] == '\n') return true;
  return cut + 1 < file.size() && (file[cut] == 'i' || file[cut] == 'o') && file[cut + 1] >= '0' &&
         file[cut + 1] <= '9';
}

bool DropsWholeStatements(std::string_view file, CircuitFormat format, std::size_t cut) {
  switch (format) {
    case CircuitFormat::kBench:
      return KeepsBenchLine(file, cut);
    case CircuitFormat::kAiger:
      return AtAigerEntry(file, cut);
    case CircuitFormat::kBlif:
      return false;
  }
  return false;
}

}  // namespace

std::string CheckCut(std::string_view file, CircuitFormat format, std::size_t cut,
                     const NetworkTables& whole) {
  NetworkTables tables = EarlierNetwork();
  const NetworkTables before = tables;
  ImportStatus error = ImportCircuitText(tables, file.substr(0, cut), format, "cut");
  if (error) {
    return SameTables(tables, before) ? "" : "a failed import of a cut file changed the tables";
  }
  NetworkTables fresh;
  ImportCircuitText(fresh, file.substr(0, cut), format, "cut");
  if (SameTables(fresh, whole) || DropsWholeStatements(file, format, cut)) return "";
  return "the file cut after " + std::to_string(cut) + " bytes imports as another circuit";
}

std::string CheckImport(std::string_view bytes) {
  if (bytes.empty()) return "";
  CircuitFormat format = kFormats[static_cast<unsigned char>(bytes[0]) % 3];
  std::string_view file = bytes.substr(1);

  NetworkTables earlier = EarlierNetwork();
  const NetworkTables before = earlier;
  ImportStatus error = ImportCircuitText(earlier, file, format, "fuzz");
  if (error) {
    if (!SameTables(earlier, before)) return "a failed import changed the tables";
    if (error->message.empty()) return "an error without a message";
    return "";
  }
  NetworkTables fresh;
  std::vector<ImportWarning> warnings;
  if (ImportCircuitText(fresh, file, format, "fuzz", &warnings)) return "the second import failed";
  if (std::string broken = CheckTables(fresh); !broken.empty()) return broken;
  const NetworkTables whole = fresh;
  if (std::string broken = CheckOnePass(fresh, warnings.size()); !broken.empty()) return broken;
  // Cuts spread over the file, from a start that the file's size moves.
  std::size_t step = std::max<std::size_t>(1, file.size() / kCutsPerFile);
  for (std::size_t cut = file.size() % step; cut < file.size(); cut += step) {
    if (std::string broken = CheckCut(file, format, cut, whole); !broken.empty()) return broken;
  }
  return "";
}

}  // namespace gatesim::fuzz
