/*
 * Turns an output left at -1 into one report line that names the cause. OnVector picks out the
 * undefined outputs and asks Explain, which on its first call builds two sorted arrays, the
 * driving gates and the input names, and then lets Trace walk backwards by binary search, adding
 * one clause per gate. Later vectors reuse the arrays, which hold views into the tables.
 */
#include "diagnostics/undefined_explainer.h"

#include <algorithm>

#include "io/quoting.h"
#include "network/gate_types.h"

namespace gatesim {
namespace {

std::string Quote(std::string_view name) { return QuoteName(name); }

// A name absent from Signals reads as 0, which is defined.
bool IsUndefined(const NetworkTables& tables, std::string_view name) {
  auto found = tables.Signals.find(name);
  return found != tables.Signals.end() && found->second == kUndefined;
}

}  // namespace

void UndefinedExplainer::IndexDrivers(const NetworkTables& tables) {
  for (std::size_t g = 0; g < tables.GateList.size(); ++g) {
    for (const auto& [name, role] : tables.GateList[g]) {
      if (role == kRoleOut) drivers_.push_back({name, g});
    }
  }
  // Ordering by name and then by gate puts the drivers of one signal side by side in list order,
  // which the scan in Trace relies on.
  std::sort(drivers_.begin(), drivers_.end());
  inputs_.assign(tables.InputNames.begin(), tables.InputNames.end());
  std::sort(inputs_.begin(), inputs_.end());
  inputs_.erase(std::unique(inputs_.begin(), inputs_.end()), inputs_.end());
  indexed_ = true;
}

std::string UndefinedExplainer::Trace(const NetworkTables& tables, const std::string& name,
                                      std::vector<std::string>& visited) {
  // Position 0 is the lowest a gate can have, so this lands on the signal's first driver if there
  // is one.
  auto first = std::lower_bound(drivers_.begin(), drivers_.end(), Driver{name, 0});
  if (first == drivers_.end() || first->name != name) {
    return std::binary_search(inputs_.begin(), inputs_.end(), std::string_view(name))
               ? Quote(name) + " is given -1 by the vector and driven by no gate"
               : Quote(name) + " is driven by no gate and given by no vector";
  }
  // Trace returns as soon as it has followed one input, so the visited names form a single path:
  // meeting one again means a loop, not two branches that join. Without this list a loop would
  // recurse without end.
  visited.push_back(name);
  std::string unknown;
  for (auto driver = first; driver != drivers_.end() && driver->name == name; ++driver) {
    const std::size_t g = driver->gate;
    const GateRecord& gate = tables.GateList[g];
    std::string gate_name =
        "gate " + std::to_string(g + 1) + " (" + EscapeText(GateTypeText(gate)) + ")";
    if (!FindGateType(GateTypeText(gate))) {
      // Only a fallback: a later driver with an undefined input takes precedence.
      unknown = gate_name + " drives " + Quote(name) + " but its type computes nothing";
      continue;
    }
    for (const auto& [key, role] : gate) {
      if (role != kRoleIn || !IsUndefined(tables, key)) continue;
      const std::string input(key);
      std::string step = gate_name + " waits for " + Quote(input);
      if (std::find(visited.begin(), visited.end(), input) != visited.end()) {
        return step + ", in a loop of gates that starts undefined";
      }
      return step + "; " + Trace(tables, input, visited);
    }
  }
  return unknown.empty() ? Quote(name) + " is undefined" : unknown;
}

std::string UndefinedExplainer::Explain(const NetworkTables& tables, const std::string& name) {
  if (!indexed_) IndexDrivers(tables);
  std::vector<std::string> visited;
  return Trace(tables, name, visited);
}

void UndefinedExplainer::OnVector(std::uint64_t vector_number, const NetworkTables& tables,
                                  std::string_view line) {
  // An undefined output is written as -1, so a line without it needs no lookups.
  if (line.find("-1") == std::string_view::npos) return;
  std::vector<std::string> told;  // an output listed twice is explained once
  for (std::string_view output : tables.OutputNames) {
    const std::string name(output);
    if (!IsUndefined(tables, name) || std::find(told.begin(), told.end(), name) != told.end()) {
      continue;
    }
    told.push_back(name);
    report_("vector " + std::to_string(vector_number) + ": output " + Quote(name) +
            " is undefined: " + Explain(tables, name));
  }
}

}  // namespace gatesim
