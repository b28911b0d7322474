#include "tables/network_ports.h"

#include <set>

namespace gatesim {

std::vector<std::string> PrimaryInputs(const NetworkTables& tables) {
  std::set<std::string, std::less<>> driven;
  for (const GateRecord& gate : tables.GateList) {
    for (const auto& [key, role] : gate) {
      if (key != kTypeKey && role == kRoleOut) driven.emplace(key);
    }
  }
  std::vector<std::string> inputs;
  for (const std::string& name : DistinctNames(tables.InputNames)) {
    if (driven.count(name) == 0) inputs.push_back(name);
  }
  return inputs;
}

std::vector<std::string> DistinctNames(const NameList& names) {
  std::set<std::string_view> seen;
  std::vector<std::string> distinct;
  for (std::string_view name : names) {
    if (seen.insert(name).second) distinct.emplace_back(name);
  }
  return distinct;
}

}  // namespace gatesim
