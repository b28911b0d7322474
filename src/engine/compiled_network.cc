#include "engine/compiled_network.h"

#include <string_view>

#include "network/name_set.h"
#include "simulation/evaluation.h"

namespace gatesim {
namespace {

class Compiler {
 public:
  explicit Compiler(NetworkTables& tables)
      : tables_(tables), indices_(32 * (tables.InputNames.size() + 3 * tables.GateList.size())) {}

  // A name that some step of every run looks up, so the run enters it.
  std::uint32_t LookedUp(const std::string& name) {
    std::uint32_t index = Index(name);
    network_.looked_up[index] = true;
    return index;
  }

  // A name that only gates store into.
  std::uint32_t Stored(const std::string& name) { return Index(name); }

  // Points each name at its entry in Signals. One pass over Signals with
  // hashed look-ups costs far less than a tree search per name of a large
  // network.
  void FindSlots() {
    for (auto& [name, value] : tables_.Signals) {
      const std::uint32_t index = indices_.Find(name);
      if (index != NameSet::kAbsent) network_.slots[index] = &value;
    }
  }

  CompiledNetwork& network() { return network_; }

 private:
  std::uint32_t Index(const std::string& name) {
    const std::uint32_t index = indices_.Number(name);
    if (index == network_.names.size()) {
      network_.names.push_back(name);
      network_.slots.push_back(nullptr);
      network_.looked_up.push_back(false);
    }
    return index;
  }

  NetworkTables& tables_;
  CompiledNetwork network_;
  NameSet indices_;
};

}  // namespace

CompiledNetwork CompileNetwork(NetworkTables& tables) {
  Compiler compiler(tables);
  CompiledNetwork& network = compiler.network();
  std::vector<std::uint32_t> outputs;
  for (const GateRecord& gate : tables.GateList) {
    // Readiness looks up every input entry of every gate, whatever its type;
    // "typ" is an input entry when a signal of that name replaced the type.
    std::optional<GateType> type = FindGateType(GateTypeText(gate));
    std::size_t first_pin = network.pins.size();
    outputs.clear();
    for (const auto& [name, role] : gate) {
      if (role == kRoleIn) {
        network.pins.push_back(compiler.LookedUp(name));
      } else if (role == kRoleOut && type) {
        outputs.push_back(compiler.Stored(name));
      }
    }
    if (!type) {
      network.pins.resize(first_pin);
      continue;
    }
    network.gate_types.push_back(*type);
    network.pin_begin.push_back(static_cast<std::uint32_t>(first_pin));
    network.out_begin.push_back(static_cast<std::uint32_t>(network.pins.size()));
    network.pins.insert(network.pins.end(), outputs.begin(), outputs.end());
  }
  network.pin_begin.push_back(static_cast<std::uint32_t>(network.pins.size()));
  for (const std::string& name : tables.InputNames) {
    network.input_signals.push_back(compiler.LookedUp(name));
  }
  for (const std::string& name : tables.OutputNames) {
    network.output_signals.push_back(compiler.LookedUp(name));
  }
  compiler.FindSlots();
  return std::move(network);
}

std::vector<std::int8_t> InitialValues(const CompiledNetwork& network) {
  std::vector<std::int8_t> values(network.signal_count());
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (network.slots[i]) {
      values[i] = static_cast<std::int8_t>(*network.slots[i]);
    } else {
      values[i] = network.looked_up[i] ? 0 : kNotEntered;
    }
  }
  return values;
}

void WriteBack(const CompiledNetwork& network, const std::vector<std::int8_t>& values,
               NetworkTables& tables) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (network.slots[i]) {
      *network.slots[i] = values[i];
    } else if (values[i] != kNotEntered) {
      tables.Signals.emplace(network.names[i], values[i]);
    }
  }
  if (tables.GateList.empty()) return;
  // The last gate of the last pass is what the literal evaluation copied
  // last; its "typ" look-up ran only if it was ready. Its inputs are not its
  // outputs, so their values at its turn are the final ones.
  tables.WorkGate = tables.GateList.back();
  if (GateIsReady(tables.Signals, tables.WorkGate)) tables.WorkGate[kTypeKey];
}

}  // namespace gatesim
