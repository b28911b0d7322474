#include "engine/compiled_network.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "network/name_set.h"
#include "simulation/evaluation.h"

namespace gatesim {
namespace {

// Every name a run uses, in the order the gates and then InputNames and
// OutputNames show it, numbered a batch at a time so that the name table's
// cache misses overlap, while only the numbers are kept.
struct VisitedNames {
  std::vector<std::uint32_t> numbers;               // per visit: the name's number
  std::vector<bool> looked_up;                      // per visit: some step of every run reads it
  std::vector<std::optional<GateType>> gate_types;  // per gate of the list
  std::vector<std::uint32_t> gate_visits;  // per gate: its first visit; one more at the end

  VisitedNames(const NetworkTables& tables, NameSet& numbering) : numbering_(numbering) {
    const std::size_t gates = tables.GateList.size();
    numbers.reserve(3 * gates + tables.InputNames.size() + tables.OutputNames.size());
    looked_up.reserve(numbers.capacity());
    gate_types.reserve(gates);
    gate_visits.reserve(gates + 1);
    batch_.reserve(kBatch);
    for (const GateRecord& gate : tables.GateList) {
      // Readiness looks up every input entry of every gate, whatever its
      // type; "typ" is an input entry when a signal of that name replaced
      // the type. Gates of an unknown type store nothing.
      const std::optional<GateType> type = FindGateType(GateTypeText(gate));
      gate_types.push_back(type);
      gate_visits.push_back(static_cast<std::uint32_t>(looked_up.size()));
      for (const auto& [name, role] : gate) {
        if (role == kRoleIn) {
          Visit(name, true);
        } else if (role == kRoleOut && type) {
          Visit(name, false);
        }
      }
    }
    gate_visits.push_back(static_cast<std::uint32_t>(looked_up.size()));
    for (std::string_view name : tables.InputNames) Visit(name, true);
    for (std::string_view name : tables.OutputNames) Visit(name, true);
    NumberBatch();
  }

 private:
  static constexpr std::size_t kBatch = 4096;

  // Hashed here, while the name's bytes are in the cache.
  void Visit(std::string_view name, bool read) {
    batch_.push_back(NameSet::Hash(name));
    looked_up.push_back(read);
    if (batch_.size() == kBatch) NumberBatch();
  }

  void NumberBatch() {
    numbering_.NumberAll(batch_, batch_numbers_);
    numbers.insert(numbers.end(), batch_numbers_.begin(), batch_numbers_.end());
    batch_.clear();
  }

  NameSet& numbering_;
  std::vector<NameSet::Hashed> batch_;
  std::vector<std::uint32_t> batch_numbers_;
};

// Points each name at its entry in Signals, in one pass over Signals.
void FindSlots(NameSet& numbering, SignalTable& signals, CompiledNetwork& network) {
  std::vector<NameSet::Hashed> keys;
  std::vector<LogicValue*> values;
  keys.reserve(signals.size());
  values.reserve(signals.size());
  for (auto& [name, value] : signals) {
    keys.push_back(NameSet::Hash(name));
    values.push_back(&value);
  }
  std::vector<std::uint32_t> numbers;
  numbering.FindAll(keys, numbers);
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (numbers[k] != NameSet::kAbsent) network.slots[numbers[k]] = values[k];
  }
}

}  // namespace

CompiledNetwork CompileNetwork(NetworkTables& tables) {
  // Sized for the names a run is likely to use, at most half full: those in
  // Signals, or about one a gate where a description keeps the gates'
  // outputs out of its first pass (as compact ones do). It grows if there
  // are more.
  const std::size_t likely_names = std::max(tables.Signals.size(), tables.GateList.size());
  NameSet numbering(NameSet::kTextPerSlot * 2 * (likely_names + 1));
  const VisitedNames visited(tables, numbering);
  const std::vector<std::uint32_t>& numbers = visited.numbers;

  CompiledNetwork network;
  network.names = numbering.Names();
  network.slots.assign(network.names.size(), nullptr);
  network.looked_up.assign(network.names.size(), false);
  for (std::size_t v = 0; v < numbers.size(); ++v) {
    if (visited.looked_up[v]) network.looked_up[numbers[v]] = true;
  }
  std::vector<std::uint32_t> outputs;
  for (std::size_t g = 0; g < visited.gate_types.size(); ++g) {
    if (!visited.gate_types[g]) continue;
    const std::size_t first_pin = network.pins.size();
    outputs.clear();
    for (std::size_t v = visited.gate_visits[g]; v < visited.gate_visits[g + 1]; ++v) {
      if (visited.looked_up[v]) {
        network.pins.push_back(numbers[v]);
      } else {
        outputs.push_back(numbers[v]);
      }
    }
    network.gate_types.push_back(*visited.gate_types[g]);
    network.pin_begin.push_back(static_cast<std::uint32_t>(first_pin));
    network.out_begin.push_back(static_cast<std::uint32_t>(network.pins.size()));
    network.pins.insert(network.pins.end(), outputs.begin(), outputs.end());
  }
  network.pin_begin.push_back(static_cast<std::uint32_t>(network.pins.size()));
  const std::size_t lists = visited.gate_visits.back();
  const std::size_t inputs = tables.InputNames.size();
  network.input_signals.assign(numbers.begin() + lists, numbers.begin() + lists + inputs);
  network.output_signals.assign(numbers.begin() + lists + inputs, numbers.end());
  FindSlots(numbering, tables.Signals, network);
  return network;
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
  struct Entering {
    std::uint64_t prefix;
    std::pair<std::string_view, LogicValue> signal;
    bool operator<(const Entering& other) const {
      return prefix != other.prefix ? prefix < other.prefix : signal.first < other.signal.first;
    }
  };
  std::vector<Entering> entering;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (network.slots[i]) {
      *network.slots[i] = values[i];
    } else if (values[i] != kNotEntered) {
      entering.push_back({ByteOrderPrefix(network.names[i]), {network.names[i], values[i]}});
    }
  }
  // New names in byte order, entered in one merge.
  std::sort(entering.begin(), entering.end());
  std::vector<std::pair<std::string_view, LogicValue>> sorted;
  sorted.reserve(entering.size());
  for (const Entering& signal : entering) sorted.push_back(signal.signal);
  tables.Signals.InsertSorted(sorted);
  if (tables.GateList.empty()) return;
  // The last gate of the last pass is what the literal evaluation copied
  // last; its "typ" look-up ran only if it was ready. Its inputs are not its
  // outputs, so their values at its turn are the final ones.
  tables.WorkGate = tables.GateList.back();
  if (GateIsReady(tables.Signals, tables.WorkGate)) tables.WorkGate[kTypeKey];
}

}  // namespace gatesim
