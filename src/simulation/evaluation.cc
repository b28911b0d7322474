#include "simulation/evaluation.h"

#include "simulation/gate_rules.h"

namespace gatesim {
namespace {

LogicValue Compute(NetworkTables& tables, GateType type) {
  LogicValue result = StartValue(type);
  for (const auto& [name, role] : tables.WorkGate) {
    if (role == kRoleIn) result = ApplyInput(type, result, ValueOf(tables.Signals, name));
  }
  return result;
}

bool Store(NetworkTables& tables, LogicValue result) {
  bool defined_new = false;
  for (const auto& [name, role] : tables.WorkGate) {
    if (role != kRoleOut) continue;
    auto slot = tables.Signals.lower_bound(name);
    if (slot == tables.Signals.end() || slot->first != name) {
      slot = tables.Signals.emplace_hint(slot, name, 0);
    } else if (slot->second == kUndefined) {
      defined_new = true;
    }
    slot->second = result;
  }
  return defined_new;
}

bool AllOutputsDefined(NetworkTables& tables) {
  bool all_defined = true;
  for (std::string_view name : tables.OutputNames) {
    if (ValueOf(tables.Signals, name) == kUndefined) all_defined = false;
  }
  return all_defined;
}

}  // namespace

bool GateIsReady(SignalTable& signals, const GateRecord& gate) {
  bool ready = true;
  for (const auto& [name, role] : gate) {
    if (role == kRoleIn && ValueOf(signals, name) == kUndefined) ready = false;
  }
  return ready;
}

bool EvaluateGate(NetworkTables& tables, const GateRecord& gate) {
  tables.WorkGate.clear();
  tables.WorkGate = gate;
  if (!GateIsReady(tables.Signals, tables.WorkGate)) return false;
  // A record without "typ" gets an empty one here, in WorkGate only.
  std::optional<GateType> type = FindGateType(tables.WorkGate[kTypeKey]);
  if (!type) return false;
  return Store(tables, Compute(tables, *type));
}

bool EvaluatePass(NetworkTables& tables) {
  bool defined_new = false;
  for (const GateRecord& gate : tables.GateList) {
    if (EvaluateGate(tables, gate)) defined_new = true;
  }
  return defined_new;
}

std::uint64_t EvaluateNetwork(NetworkTables& tables) {
  for (std::uint64_t passes = 1;; ++passes) {
    bool defined_new = EvaluatePass(tables);
    if (AllOutputsDefined(tables) || !defined_new) return passes;
  }
}

}  // namespace gatesim
