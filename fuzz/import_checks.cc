#include "import_checks.h"

#include "fuzz_checks.h"
#include "import/circuit_import.h"
#include "network/description_reader.h"
#include "simulation/evaluation.h"

namespace gatesim::fuzz {
namespace {

constexpr CircuitFormat kFormats[] = {CircuitFormat::kBench, CircuitFormat::kAiger,
                                      CircuitFormat::kBlif};

bool SameTables(const NetworkTables& a, const NetworkTables& b) {
  return a.Signals == b.Signals && a.InputNames == b.InputNames && a.OutputNames == b.OutputNames &&
         a.GateList == b.GateList && a.WorkGate == b.WorkGate;
}

// Gates in driving order compute every signal in one pass once the inputs
// are set; helpers and outputs included, nothing may stay -1.
std::string CheckOnePass(NetworkTables& tables) {
  for (std::size_t i = 0; i < tables.InputNames.size(); ++i) {
    tables.Signals[tables.InputNames[i]] = static_cast<LogicValue>(i % 2);
  }
  EvaluatePass(tables);
  for (const auto& [name, value] : tables.Signals) {
    if (value == kUndefined) return "signal '" + name + "' is undefined after one pass";
  }
  return "";
}

}  // namespace

std::string CheckImport(std::string_view bytes) {
  if (bytes.empty()) return "";
  CircuitFormat format = kFormats[static_cast<unsigned char>(bytes[0]) % 3];
  std::string_view file = bytes.substr(1);

  NetworkTables earlier;
  LoadDescriptionText(earlier,
                      "<output id='Y'/><gate type='and'><input id='A'/>"
                      "<output id='Y'/></gate>");
  const NetworkTables before = earlier;
  ImportStatus error = ImportCircuitText(earlier, file, format, "fuzz");
  if (error) {
    if (!SameTables(earlier, before)) return "a failed import changed the tables";
    if (error->message.empty()) return "an error without a message";
    return "";
  }
  NetworkTables fresh;
  if (ImportCircuitText(fresh, file, format, "fuzz")) return "the second import failed";
  if (std::string broken = CheckTables(fresh); !broken.empty()) return broken;
  return CheckOnePass(fresh);
}

}  // namespace gatesim::fuzz
