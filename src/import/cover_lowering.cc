#include "import/cover_lowering.h"

namespace gatesim {

// The signal for `input` (column value '1') or its inversion ('0').
SignalId CoverLowering::Literal(SignalId input, char column, std::size_t line) {
  if (column == '1') return input;
  auto [inverted, added] = inverted_.try_emplace(input, 0);
  if (added) {
    inverted->second = netlist_.Helper("!" + netlist_.signals()[input].name, line);
    netlist_.AddGate(GateFunction::kNot, {input}, inverted->second, line);
  }
  return inverted->second;
}

void CoverLowering::Add(const Cover& cover) {
  bool on_set = cover.set != '0';
  auto add = [&](GateFunction function, std::vector<SignalId> inputs, SignalId output) {
    netlist_.AddGate(function, std::move(inputs), output, cover.line);
  };
  for (const std::string& row : cover.rows) {
    if (row.find_first_not_of('-') == std::string::npos) {
      add(on_set ? GateFunction::kConst1 : GateFunction::kConst0, {}, cover.output);
      return;
    }
  }
  if (cover.rows.empty()) {
    add(GateFunction::kConst0, {}, cover.output);
  } else if (cover.rows.size() == 1) {
    OneRow(cover, on_set);
  } else {
    std::vector<SignalId> terms;
    for (std::size_t k = 0; k < cover.rows.size(); ++k) terms.push_back(Term(cover, k));
    add(on_set ? GateFunction::kOr : GateFunction::kNor, std::move(terms), cover.output);
  }
}

// The literals of row `k`, inversions made as needed.
std::vector<SignalId> CoverLowering::Literals(const Cover& cover, std::size_t k) {
  std::vector<SignalId> literals;
  const std::string& row = cover.rows[k];
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (row[i] != '-') literals.push_back(Literal(cover.inputs[i], row[i], cover.line));
  }
  return literals;
}

// A single row drives the output itself: an AND (NAND for an off-set),
// or for one literal a buffer or an inverter of the input.
void CoverLowering::OneRow(const Cover& cover, bool on_set) {
  const std::string& row = cover.rows[0];
  std::size_t first = row.find_first_not_of('-');
  if (row.find_first_not_of('-', first + 1) == std::string::npos) {
    bool same = (row[first] == '1') == on_set;
    netlist_.AddGate(same ? GateFunction::kBuf : GateFunction::kNot, {cover.inputs[first]},
                     cover.output, cover.line);
    return;
  }
  netlist_.AddGate(on_set ? GateFunction::kAnd : GateFunction::kNand, Literals(cover, 0),
                   cover.output, cover.line);
}

// Row `k` of a cover of several rows: its one literal, or a helper AND.
SignalId CoverLowering::Term(const Cover& cover, std::size_t k) {
  std::vector<SignalId> literals = Literals(cover, k);
  if (literals.size() == 1) return literals[0];
  SignalId term = netlist_.Helper(
      netlist_.signals()[cover.output].name + "." + std::to_string(k + 1), cover.line);
  netlist_.AddGate(GateFunction::kAnd, std::move(literals), term, cover.line);
  return term;
}

}  // namespace gatesim
