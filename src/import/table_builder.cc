#include "import/table_builder.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "io/quoting.h"

namespace gatesim {
namespace {

constexpr std::uint32_t kNoDriver = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kInputDriver = kNoDriver - 1;
constexpr std::size_t kLoopNamesShown = 10;

// A gate of the tables' own types, before names are given to helpers.
struct LoweredGate {
  const char* type;
  std::vector<SignalId> inputs;
  SignalId output;
};

// Each input once (the order does not matter: a record sorts its keys).
std::vector<SignalId> Merged(std::vector<SignalId> inputs) {
  std::sort(inputs.begin(), inputs.end());
  inputs.erase(std::unique(inputs.begin(), inputs.end()), inputs.end());
  return inputs;
}

// The inputs that stand an odd number of times: pairs cancel in a parity.
std::vector<SignalId> Parity(std::vector<SignalId> inputs) {
  std::sort(inputs.begin(), inputs.end());
  std::vector<SignalId> odd;
  for (std::size_t i = 0; i < inputs.size();) {
    std::size_t run = i;
    while (run < inputs.size() && inputs[run] == inputs[i]) ++run;
    if ((run - i) % 2 == 1) odd.push_back(inputs[i]);
    i = run;
  }
  return odd;
}

class TableBuilder {
 public:
  explicit TableBuilder(Netlist& netlist) : netlist_(netlist) {}

  LineStatus Build(NetworkTables& tables, std::vector<LineError>& warnings) {
    netlist_.ForgetNameIndex();
    if (LineStatus error = CheckNames()) return error;
    if (LineStatus error = FindDrivers()) return error;
    if (LineStatus error = CheckReads(warnings)) return error;
    if (LineStatus error = Order()) return error;
    for (std::uint32_t gate : order_) Lower(netlist_.gates()[gate]);
    // The tables are built from the lowered gates alone: what led to them
    // goes before the tables take their room.
    netlist_.ReleaseGates();
    std::vector<std::uint32_t>().swap(driver_);
    std::vector<std::uint32_t>().swap(order_);
    NameHelpers();
    Write(tables);
    return std::nullopt;
  }

 private:
  LineStatus CheckNames() const {
    for (const NetSignal& signal : signals()) {
      if (signal.helper) continue;
      if (signal.name.find('\'') != std::string::npos) {
        return LineError{signal.line, "the name " + QuoteName(signal.name) +
                                          " holds a ', which no signal name may hold"};
      }
      if (signal.name == kTypeKey) {
        return LineError{signal.line,
                         "the name 'typ' cannot be a signal: it is the key of a "
                         "gate's type"};
      }
    }
    return std::nullopt;
  }

  // The later of two drivers in the file is reported, with the line of the
  // first (inputs are entered before gates, whatever their lines).
  LineStatus Drive(SignalId signal, std::uint32_t driver, std::size_t line,
                   std::vector<std::size_t>& driver_line) {
    if (driver_[signal] != kNoDriver) {
      std::size_t first = std::min(line, driver_line[signal]);
      return LineError{std::max(line, driver_line[signal]), QuoteName(signals()[signal].name) +
                                                                " is driven twice (first at line " +
                                                                std::to_string(first) + ")"};
    }
    driver_[signal] = driver;
    driver_line[signal] = line;
    return std::nullopt;
  }

  LineStatus FindDrivers() {
    driver_.assign(signals().size(), kNoDriver);
    std::vector<std::size_t> driver_line(signals().size(), 0);
    for (const NetPort& input : netlist_.inputs()) {
      if (LineStatus error = Drive(input.signal, kInputDriver, input.line, driver_line)) {
        return error;
      }
    }
    const std::vector<NetGate>& gates = netlist_.gates();
    for (std::uint32_t gate = 0; gate < gates.size(); ++gate) {
      if (LineStatus error = Drive(gates[gate].output, gate, gates[gate].line, driver_line)) {
        return error;
      }
    }
    return std::nullopt;
  }

  // The first line (in the file) that uses a signal nothing drives: the
  // error, or where the netlist allows such signals a warning for each.
  LineStatus CheckReads(std::vector<LineError>& warnings) const {
    std::vector<std::size_t> first_use(signals().size(), 0);  // 0: none (lines are from 1)
    auto check = [&](SignalId signal, std::size_t line) {
      if (driver_[signal] != kNoDriver) return;
      if (first_use[signal] == 0 || line < first_use[signal]) first_use[signal] = line;
    };
    for (const NetGate& gate : netlist_.gates()) {
      for (SignalId input : gate.inputs) check(input, gate.line);
    }
    for (const NetPort& output : netlist_.outputs()) check(output.signal, output.line);
    for (const NetPort& read : netlist_.reads()) check(read.signal, read.line);
    std::vector<LineError> undriven;
    for (SignalId signal = 0; signal < first_use.size(); ++signal) {
      if (first_use[signal] == 0) continue;
      undriven.push_back({first_use[signal], QuoteName(signals()[signal].name) +
                                                 " is used but neither driven nor declared as "
                                                 "an input"});
    }
    std::stable_sort(undriven.begin(), undriven.end(),
                     [](const LineError& a, const LineError& b) { return a.line < b.line; });
    if (undriven.empty()) return std::nullopt;
    if (!netlist_.undriven_allowed()) return undriven.front();
    for (LineError& warning : undriven) {
      warning.message += ": it stays undefined";
      warnings.push_back(std::move(warning));
    }
    return std::nullopt;
  }

  // Depth first from every gate in file order, each gate placed after the
  // gates that drive it; a gate met again while it waits for its drivers
  // closes a loop.
  LineStatus Order() {
    const std::vector<NetGate>& gates = netlist_.gates();
    enum : std::uint8_t { kNew, kWaiting, kPlaced };
    std::vector<std::uint8_t> state(gates.size(), kNew);
    std::vector<std::pair<std::uint32_t, std::size_t>> stack;  // gate, next input
    order_.reserve(gates.size());
    for (std::uint32_t root = 0; root < gates.size(); ++root) {
      if (state[root] != kNew) continue;
      stack.push_back({root, 0});
      state[root] = kWaiting;
      while (!stack.empty()) {
        auto& [gate, next] = stack.back();
        if (next == gates[gate].inputs.size()) {
          order_.push_back(gate);
          state[gate] = kPlaced;
          stack.pop_back();
          continue;
        }
        std::uint32_t driver = driver_[gates[gate].inputs[next++]];
        if (driver >= kInputDriver || state[driver] == kPlaced) continue;
        if (state[driver] == kWaiting) return LoopError(stack, driver);
        state[driver] = kWaiting;
        stack.push_back({driver, 0});
      }
    }
    return std::nullopt;
  }

  // The stack from `start` up holds the loop: each gate reads the next one's
  // output, and the top reads `start`'s. Named in the direction of flow.
  LineError LoopError(const std::vector<std::pair<std::uint32_t, std::size_t>>& stack,
                      std::uint32_t start) const {
    std::size_t from = stack.size() - 1;
    while (stack[from].first != start) --from;
    const std::vector<NetGate>& gates = netlist_.gates();
    std::size_t line = std::numeric_limits<std::size_t>::max();
    std::string names;
    std::size_t shown = 0;
    for (std::size_t i = stack.size(); i-- > from;) {
      const NetGate& gate = gates[stack[i].first];
      line = std::min(line, gate.line);
      if (shown++ < kLoopNamesShown) names += QuoteName(signals()[gate.output].name) + " -> ";
    }
    if (shown > kLoopNamesShown) {
      names += "... (" + std::to_string(shown) + " signals) -> ";
    }
    names += QuoteName(signals()[gates[stack.back().first].output].name);
    return LineError{line, "combinational loop: " + names};
  }

  const std::vector<NetSignal>& signals() const { return netlist_.signals(); }

  // NOR and XNOR: the "or" / "xor" into a helper, then a "not", unless one
  // input is left, which the "not" takes directly.
  void Inverted(const char* type, const char* suffix, std::vector<SignalId> inputs,
                SignalId output) {
    if (inputs.size() != 1) {
      SignalId helper = netlist_.Helper(signals()[output].name + suffix, 0);
      lowered_.push_back({type, std::move(inputs), helper});
      inputs = {helper};
    }
    lowered_.push_back({"not", std::move(inputs), output});
  }

  void Lower(const NetGate& gate) {
    switch (gate.function) {
      case GateFunction::kAnd:
      case GateFunction::kBuf:
        return lowered_.push_back({"and", Merged(gate.inputs), gate.output});
      case GateFunction::kNand:
      case GateFunction::kNot:
        return lowered_.push_back({"not", Merged(gate.inputs), gate.output});
      case GateFunction::kOr:
        return lowered_.push_back({"or", Merged(gate.inputs), gate.output});
      case GateFunction::kXor:
        return lowered_.push_back({"xor", Parity(gate.inputs), gate.output});
      case GateFunction::kNor:
        return Inverted("or", ".or", Merged(gate.inputs), gate.output);
      case GateFunction::kXnor:
        return Inverted("xor", ".xor", Parity(gate.inputs), gate.output);
      case GateFunction::kConst0:
        return lowered_.push_back({"or", {}, gate.output});
      case GateFunction::kConst1:
        return lowered_.push_back({"and", {}, gate.output});
    }
  }

  // Every name in byte order; true when no two are equal and none is "typ".
  bool SortedNames(std::vector<std::string_view>& names) const {
    names.clear();
    names.reserve(signals().size());
    for (const NetSignal& signal : signals()) names.push_back(signal.name);
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) == names.end() &&
           !std::binary_search(names.begin(), names.end(), std::string_view(kTypeKey));
  }

  // Helpers keep their hints unless some name is taken twice (rare), which
  // the sorted names show at once.
  void NameHelpers() {
    if (SortedNames(sorted_names_)) return;
    const std::vector<NetSignal>& all = signals();
    std::unordered_set<std::string_view> taken;
    taken.reserve(all.size() + 1);
    taken.insert(kTypeKey);
    for (const NetSignal& signal : all) {
      if (!signal.helper) taken.insert(signal.name);
    }
    for (SignalId id = 0; id < all.size(); ++id) {
      if (!all[id].helper) continue;
      if (taken.count(all[id].name) > 0) {
        std::string hint = all[id].name;
        std::string name = hint;
        for (std::size_t k = 2; taken.count(name) > 0; ++k) name = hint + "_" + std::to_string(k);
        netlist_.Rename(id, std::move(name));
      }
      taken.insert(all[id].name);  // the netlist no longer grows: the view stays valid
    }
    SortedNames(sorted_names_);
  }

  void Write(NetworkTables& tables) const {
    tables.Signals.AssignSorted(sorted_names_, kUndefined);
    for (const NetPort& input : netlist_.inputs()) {
      tables.InputNames.push_back(signals()[input.signal].name);
    }
    for (const NetPort& output : netlist_.outputs()) {
      tables.OutputNames.push_back(signals()[output.signal].name);
    }
    tables.GateList.reserve(tables.GateList.size() + lowered_.size());
    GateRecord::Builder record;
    for (const LoweredGate& gate : lowered_) {
      // No name is "typ" and inputs never drive their own gate: each key once.
      record.Add(kTypeKey, gate.type);
      for (SignalId input : gate.inputs) record.Add(signals()[input].name, kRoleIn);
      record.Add(signals()[gate.output].name, kRoleOut);
      tables.GateList.push_back(record.Build());
    }
    if (!lowered_.empty()) tables.WorkGate = tables.GateList.back();
  }

  Netlist& netlist_;
  std::vector<std::uint32_t> driver_;  // per signal: a gate, kInputDriver or kNoDriver
  std::vector<std::uint32_t> order_;   // gates, each after its drivers
  std::vector<LoweredGate> lowered_;
  std::vector<std::string_view> sorted_names_;  // of every signal, once helpers are named
};

}  // namespace

LineStatus BuildTables(Netlist& netlist, NetworkTables& tables, std::vector<LineError>& warnings) {
  return TableBuilder(netlist).Build(tables, warnings);
}

void AppendTables(NetworkTables& tables, NetworkTables&& part) {
  if (tables.Signals.empty()) {
    tables.Signals = std::move(part.Signals);
  } else {
    std::vector<std::string_view> names;
    names.reserve(part.Signals.size());
    for (const auto& [name, value] : part.Signals) names.push_back(name);
    tables.Signals.AssignSorted(names, kUndefined);
  }
  tables.InputNames.append(part.InputNames);
  tables.OutputNames.append(part.OutputNames);
  if (part.GateList.empty()) return;
  tables.GateList.reserve(tables.GateList.size() + part.GateList.size());
  for (GateRecord& record : part.GateList) tables.GateList.push_back(std::move(record));
  tables.WorkGate = tables.GateList.back();
}

}  // namespace gatesim
