/*
 * Evaluates the network by passes over the gate list, working directly on the tables. For each
 * gate, EvaluateGate() fills WorkGate, and Ready(), Compute() and Store() then use that copy in
 * this order. Signals is the state they share; it is not reset here, so a value stays until
 * something overwrites it. Loops over names run to their end even when the answer is known,
 * because each look-up may enter a name.
 */
#include "simulation/evaluation.h"

#include "simulation/gate_rules.h"

namespace gatesim {
namespace {

// What gate `number` reads for `name`; the look-up enters the name also when
// the forced value stands in for it.
LogicValue Read(NetworkTables& tables, std::string_view name, const ForcedSignal* forced,
                std::uint32_t number) {
  const LogicValue value = ValueOf(tables.Signals, name);
  if (forced && name == forced->name && (forced->gate == 0 || forced->gate == number)) {
    return forced->value;
  }
  return value;
}

bool Ready(NetworkTables& tables, const ForcedSignal* forced, std::uint32_t number) {
  bool ready = true;
  for (const auto& [name, role] : tables.WorkGate) {
    if (role == kRoleIn && Read(tables, name, forced, number) == kUndefined) ready = false;
  }
  return ready;
}

LogicValue Compute(NetworkTables& tables, GateType type, const ForcedSignal* forced,
                   std::uint32_t number) {
  // Folds the inputs one by one into the type's start value; a gate without inputs is ready at
  // once and yields the start value itself.
  LogicValue result = StartValue(type);
  for (const auto& [name, role] : tables.WorkGate) {
    if (role == kRoleIn) result = ApplyInput(type, result, Read(tables, name, forced, number));
  }
  return result;
}

bool Store(NetworkTables& tables, LogicValue result, const ForcedSignal* forced) {
  bool defined_new = false;
  for (const auto& [name, role] : tables.WorkGate) {
    if (role != kRoleOut) continue;
    // One search serves both as the look-up and as the insertion hint. Going from -1 to 1 reports
    // progress; going from 0 to 1, or storing under an absent name, does not.
    auto slot = tables.Signals.lower_bound(name);
    if (slot == tables.Signals.end() || slot->first != name) {
      slot = tables.Signals.emplace_hint(slot, name, 0);
    } else if (slot->second == kUndefined) {
      defined_new = true;
    }
    const bool held = forced && forced->gate == 0 && name == forced->name;
    slot->second = held ? forced->value : result;
  }
  return defined_new;
}

bool AllOutputsDefined(NetworkTables& tables) {
  bool all_defined = true;
  for (std::string_view name : tables.OutputNames) {
    // An output name that nothing has entered yet is added with 0 here and so counts as defined.
    if (ValueOf(tables.Signals, name) == kUndefined) all_defined = false;
  }
  return all_defined;
}

}  // namespace

// The same check as Ready() without a forced signal, made on the record itself so that WorkGate
// stays untouched.
bool GateIsReady(SignalTable& signals, const GateRecord& gate) {
  bool ready = true;
  for (const auto& [name, role] : gate) {
    if (role == kRoleIn && ValueOf(signals, name) == kUndefined) ready = false;
  }
  return ready;
}

bool EvaluateGate(NetworkTables& tables, const GateRecord& gate, const ForcedSignal* forced,
                  std::uint32_t number) {
  tables.WorkGate.clear();
  tables.WorkGate = gate;
  // Comes before the type check, so a gate of unknown type still enters its input names into
  // Signals.
  if (!Ready(tables, forced, number)) return false;
  // A record without "typ" gets an empty one here, in WorkGate only.
  std::optional<GateType> type = FindGateType(tables.WorkGate[kTypeKey]);
  // Without a known type nothing is stored, and the gate's outputs keep the values they had.
  if (!type) return false;
  return Store(tables, Compute(tables, *type, forced, number), forced);
}

bool EvaluatePass(NetworkTables& tables, const ForcedSignal* forced) {
  bool defined_new = false;
  std::uint32_t number = 0;
  for (const GateRecord& gate : tables.GateList) {
    // The call is made for each gate, whether or not progress was already seen; the increment
    // first makes the numbers start at 1.
    if (EvaluateGate(tables, gate, forced, ++number)) defined_new = true;
  }
  return defined_new;
}

std::uint64_t EvaluateNetwork(NetworkTables& tables, const ForcedSignal* forced) {
  for (std::uint64_t passes = 1;; ++passes) {
    // If c depends on b, b on a, and c's gate is listed first, pass 1 defines only b and pass 2
    // defines c, so 2 is returned. If the caller leaves b and c defined for the next vector, one
    // pass ends the loop.
    bool defined_new = EvaluatePass(tables, forced);
    if (AllOutputsDefined(tables) || !defined_new) return passes;
  }
}

}  // namespace gatesim
