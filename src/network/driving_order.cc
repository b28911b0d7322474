/*
 * Walks the gates twice, first noting the last driver of each driven name, then looking for an
 * input whose driver does not come before its reader. Gates of unknown type still take a number,
 * so both walks count alike.
 */
#include "network/driving_order.h"

#include <cstdint>
#include <map>
#include <string_view>

#include "network/gate_types.h"

namespace gatesim {

bool InDrivingOrder(const NetworkTables& tables) {
  // The last gate (from 1, gates of a known type only) that drives a name.
  std::map<std::string_view, std::uint32_t> last_driver;
  std::uint32_t number = 0;
  for (const GateRecord& gate : tables.GateList) {
    ++number;
    if (!FindGateType(GateTypeText(gate))) continue;
    for (const auto& [name, role] : gate) {
      if (role == kRoleOut) last_driver[name] = number;
    }
  }
  number = 0;
  for (const GateRecord& gate : tables.GateList) {
    ++number;
    if (!FindGateType(GateTypeText(gate))) continue;
    for (const auto& [name, role] : gate) {
      if (role != kRoleIn) continue;
      const auto driver = last_driver.find(name);
      // Gate 2 reading a name last driven by gate 5 fails: 5 >= 2.
      if (driver != last_driver.end() && driver->second >= number) return false;
    }
  }
  return true;
}

}  // namespace gatesim
