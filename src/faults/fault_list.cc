#include "faults/fault_list.h"

#include <map>
#include <numeric>
#include <optional>

#include "io/line_cursor.h"
#include "io/quoting.h"
#include "network/driving_order.h"
#include "network/gate_types.h"

namespace gatesim {
namespace {

struct SignalUse {
  std::vector<std::uint32_t> readers;  // gates of a known type, numbered from 1
  std::vector<std::uint32_t> drivers;  // the same
  bool is_input = false;
  bool is_output = false;
};

// Every signal name of the tables with its readers and drivers; views of
// the tables' own bytes.
std::map<std::string_view, SignalUse> SignalUsesOf(const NetworkTables& tables) {
  std::map<std::string_view, SignalUse> uses;
  for (std::string_view name : tables.InputNames) uses[name].is_input = true;
  for (std::string_view name : tables.OutputNames) uses[name].is_output = true;
  std::uint32_t number = 0;
  for (const GateRecord& gate : tables.GateList) {
    ++number;
    if (!FindGateType(GateTypeText(gate))) continue;
    for (const auto& [name, role] : gate) {
      if (role == kRoleIn) uses[name].readers.push_back(number);
      if (role == kRoleOut) uses[name].drivers.push_back(number);
    }
  }
  return uses;
}

using SignalUses = std::map<std::string_view, SignalUse>;

// Classes of a list's faults, each fault found by its site and value; the
// earlier fault of the list stands for its class.
class FaultClasses {
 public:
  explicit FaultClasses(const std::vector<Fault>& faults) : parent_(faults.size()) {
    std::iota(parent_.begin(), parent_.end(), std::size_t{0});
    for (std::size_t i = 0; i < faults.size(); ++i) {
      const auto [at, added] =
          index_.emplace(Key(faults[i].signal, faults[i].gate, faults[i].stuck), i);
      if (!added) parent_[i] = at->second;  // a fault listed twice is one class
    }
  }

  // The first fault of the list at that site with that value, or nothing.
  std::optional<std::size_t> Find(std::string_view name, std::uint32_t gate, LogicValue v) const {
    const auto at = index_.find(Key(name, gate, v));
    return at == index_.end() ? std::nullopt : std::optional(at->second);
  }

  void Merge(std::size_t a, std::size_t b) {
    const std::size_t ra = Root(a), rb = Root(b);
    if (ra < rb) parent_[rb] = ra;
    if (rb < ra) parent_[ra] = rb;
  }

  // Per fault, the first fault of its class.
  std::vector<std::size_t> Firsts() {
    std::vector<std::size_t> first(parent_.size());
    for (std::size_t i = 0; i < parent_.size(); ++i) first[i] = Root(i);
    return first;
  }

 private:
  using Site = std::pair<std::string_view, std::uint64_t>;  // name, gate << 1 | value

  static Site Key(std::string_view name, std::uint32_t gate, LogicValue v) {
    return {name, std::uint64_t{gate} << 1 | static_cast<std::uint64_t>(v)};
  }

  std::size_t Root(std::size_t i) {
    while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
    return i;
  }

  std::vector<std::size_t> parent_;
  std::map<Site, std::size_t> index_;
};

// Gate `number` of one input A and one output Y: A/v@G, and A/v where G is
// A's only reader and A no output, with Y/rule(v), when Y has no other
// driver and is no input name.
void MergeOneInputGate(FaultClasses& classes, const SignalUses& uses, const GateRecord& gate,
                       std::uint32_t number, GateType type) {
  std::string_view in, out;
  int ins = 0, outs = 0;
  for (const auto& [name, role] : gate) {
    if (role == kRoleIn) in = name, ++ins;
    if (role == kRoleOut) out = name, ++outs;
  }
  if (ins != 1 || outs != 1) return;
  const SignalUse& out_use = uses.at(out);
  if (out_use.drivers.size() != 1 || out_use.is_input) return;
  const SignalUse& in_use = uses.at(in);
  const bool stem_too = in_use.readers.size() == 1 && !in_use.is_output;
  for (LogicValue v = 0; v <= 1; ++v) {
    const auto y = classes.Find(out, 0, type == GateType::kNot ? 1 - v : v);
    if (!y) continue;
    if (const auto branch = classes.Find(in, number, v)) classes.Merge(*branch, *y);
    if (const auto stem = classes.Find(in, 0, v); stem && stem_too) classes.Merge(*stem, *y);
  }
}

}  // namespace

std::vector<Fault> FullFaultList(const NetworkTables& tables) {
  std::vector<Fault> faults;
  for (const auto& [name, use] : SignalUsesOf(tables)) {
    const std::string signal(name);
    faults.push_back({signal, 0, 0});
    faults.push_back({signal, 1, 0});
    if (use.readers.size() + (use.is_output ? 1 : 0) < 2) continue;
    for (std::uint32_t gate : use.readers) {
      faults.push_back({signal, 0, gate});
      faults.push_back({signal, 1, gate});
    }
  }
  return faults;
}

// Only the faults of a gate of one input and one output against its
// output's: A/v (or A/v@G) with Y/rule(v). They hold when the network is in
// driving order (then every pass after the first stores what the first did,
// and pass counts change no line), Y has no other driver and is no input
// name (so Y holds G's result from G's first turn on, and no reader sees it
// before), and, for the stem fault, G is A's only reader and A no output.
// docs/faults.md has the reasoning, and why an "and" gate's input /0 is not
// its output /0.
std::vector<std::size_t> EquivalentFaults(const NetworkTables& tables,
                                          const std::vector<Fault>& faults) {
  FaultClasses classes(faults);
  if (!InDrivingOrder(tables)) return classes.Firsts();
  const SignalUses uses = SignalUsesOf(tables);
  std::uint32_t number = 0;
  for (const GateRecord& gate : tables.GateList) {
    ++number;
    if (const auto type = FindGateType(GateTypeText(gate))) {
      MergeOneInputGate(classes, uses, gate, number, *type);
    }
  }
  return classes.Firsts();
}

std::vector<Fault> CollapsedFaultList(const NetworkTables& tables) {
  std::vector<Fault> all = FullFaultList(tables);
  const std::vector<std::size_t> first = EquivalentFaults(tables, all);
  std::vector<Fault> collapsed;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (first[i] == i) collapsed.push_back(all[i]);
  }
  return collapsed;
}

namespace {

std::string SiteProblem(const NetworkTables& tables,
                        const std::map<std::string_view, SignalUse>& uses, const Fault& fault) {
  if (fault.gate == 0) {
    return uses.count(fault.signal) ? ""
                                    : "no signal " + QuoteName(fault.signal) + " in the network";
  }
  if (fault.gate > tables.GateList.size()) return "no gate of that number in the network";
  for (const auto& [name, role] : tables.GateList[fault.gate - 1]) {
    if (name == fault.signal && role == kRoleIn) return "";
  }
  return "gate " + std::to_string(fault.gate) + " does not read " + QuoteName(fault.signal);
}

// NAME/v@G with G in plain digits too large for any gate number: a gate
// past the end, as a smaller number would be.
bool GateBeyondAnyNetwork(std::string_view line) {
  const std::size_t at = line.rfind('@');
  if (at == std::string_view::npos || at < 2 || line[at - 2] != '/') return false;
  if (line[at - 1] != '0' && line[at - 1] != '1') return false;
  const std::string_view digits = line.substr(at + 1);
  return digits.size() > 9 && digits.front() != '0' &&
         digits.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string FaultSiteProblem(const NetworkTables& tables, const Fault& fault) {
  return SiteProblem(tables, SignalUsesOf(tables), fault);
}

bool ReadFaultList(std::string_view text, const NetworkTables& tables, std::vector<Fault>& faults,
                   FaultListError& error) {
  const auto uses = SignalUsesOf(tables);
  // Editors that save with a byte order mark hide it; it names nothing.
  if (text.starts_with("\xef\xbb\xbf")) text.remove_prefix(3);
  LineCursor lines(text);
  for (std::string_view line; lines.Next(line);) {
    const std::size_t line_number = lines.number();
    // A fault ends in its digits, so what follows them names nothing: the
    // CR of a CR LF, blanks an editor left.
    line.remove_suffix(line.size() - (line.find_last_not_of(" \t\r") + 1));
    if (line.empty()) continue;
    const std::optional<Fault> fault = ParseFault(line);
    if (!fault) {
      error = {
          line_number,
          GateBeyondAnyNetwork(line)
              ? "no gate of that number in the network"
              : QuoteLine(line) + " is not a fault (NAME/0, NAME/1, NAME/0@GATE or NAME/1@GATE)"};
      return false;
    }
    if (std::string problem = SiteProblem(tables, uses, *fault); !problem.empty()) {
      error = {line_number, std::move(problem)};
      return false;
    }
    faults.push_back(*fault);
  }
  return true;
}

}  // namespace gatesim
