/*
 * Derives port names from the tables: the names that gates drive, and the listed inputs that
 * remain once those are taken out. PrimaryInputs builds on the other two functions and keeps the
 * order of InputNames.
 */
#include "tables/network_ports.h"

#include <algorithm>
#include <set>

namespace gatesim {

std::vector<std::string> DrivenNames(const NetworkTables& tables) {
  std::set<std::string, std::less<>> driven;
  for (const GateRecord& gate : tables.GateList) {
    for (const auto& [key, role] : gate) {
      // The type entry sits among the pins, so its key is excluded by name.
      if (key != kTypeKey && role == kRoleOut) driven.emplace(key);
    }
  }
  // The set yields sorted names, which the binary search in PrimaryInputs needs.
  return std::vector<std::string>(driven.begin(), driven.end());
}

std::vector<std::string> PrimaryInputs(const NetworkTables& tables) {
  const std::vector<std::string> driven = DrivenNames(tables);
  std::vector<std::string> inputs;
  for (const std::string& name : DistinctNames(tables.InputNames)) {
    if (!std::binary_search(driven.begin(), driven.end(), name)) inputs.push_back(name);
  }
  return inputs;
}

std::vector<std::string> DistinctNames(const NameList& names) {
  std::set<std::string_view> seen;
  std::vector<std::string> distinct;
  for (std::string_view name : names) {
    // The first appearance decides the place: b, a, b gives b, a.
    if (seen.insert(name).second) distinct.emplace_back(name);
  }
  return distinct;
}

}  // namespace gatesim
