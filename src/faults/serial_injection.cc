#include "faults/serial_injection.h"

#include "io/text_input.h"
#include "simulation/gate_rules.h"
#include "simulation/logic_text.h"

namespace gatesim {
namespace {

class FaultyEvaluation {
 public:
  FaultyEvaluation(NetworkTables& tables, const Fault* fault) : tables_(tables), fault_(fault) {}

  bool Stem(std::string_view name) const {
    return fault_ && fault_->gate == 0 && name == fault_->signal;
  }

  // A stem fault holds its signal from the start.
  void Start() {
    if (fault_ && fault_->gate == 0) ValueOf(tables_.Signals, fault_->signal) = fault_->stuck;
  }

  void Set(std::string_view name, LogicValue value) {
    ValueOf(tables_.Signals, name) = Stem(name) ? fault_->stuck : value;
  }

  LogicValue Read(std::string_view name, std::uint32_t gate) {
    const LogicValue value = ValueOf(tables_.Signals, name);
    if (fault_ && name == fault_->signal && (fault_->gate == 0 || fault_->gate == gate)) {
      return fault_->stuck;
    }
    return value;
  }

  // EvaluateGate of evaluation.cc with the fault's reads and stores.
  bool Gate(const GateRecord& gate, std::uint32_t number) {
    tables_.WorkGate.clear();
    tables_.WorkGate = gate;
    bool ready = true;
    for (const auto& [name, role] : tables_.WorkGate) {
      if (role == kRoleIn && Read(name, number) == kUndefined) ready = false;
    }
    if (!ready) return false;
    const std::optional<GateType> type = FindGateType(tables_.WorkGate[kTypeKey]);
    if (!type) return false;
    LogicValue result = StartValue(*type);
    for (const auto& [name, role] : tables_.WorkGate) {
      if (role == kRoleIn) result = ApplyInput(*type, result, Read(name, number));
    }
    bool defined_new = false;
    for (const auto& [name, role] : tables_.WorkGate) {
      if (role != kRoleOut) continue;
      const bool entered = tables_.Signals.find(name) != tables_.Signals.end();
      LogicValue& slot = ValueOf(tables_.Signals, name);
      if (entered && slot == kUndefined) defined_new = true;
      slot = Stem(name) ? fault_->stuck : result;
    }
    return defined_new;
  }

  void Network() {
    for (;;) {
      bool defined_new = false;
      std::uint32_t number = 0;
      for (const GateRecord& gate : tables_.GateList) {
        if (Gate(gate, ++number)) defined_new = true;
      }
      bool all_defined = true;
      for (std::string_view name : tables_.OutputNames) {
        if (ValueOf(tables_.Signals, name) == kUndefined) all_defined = false;
      }
      if (all_defined || !defined_new) return;
    }
  }

 private:
  NetworkTables& tables_;
  const Fault* fault_;
};

}  // namespace

std::vector<std::vector<LogicValue>> RunWithFault(NetworkTables tables, std::string_view vectors,
                                                  const Fault* fault) {
  TextInput in;
  in.OpenMemory(std::string(vectors));
  FaultyEvaluation evaluation(tables, fault);
  evaluation.Start();
  std::vector<std::vector<LogicValue>> lines;
  std::vector<LogicValue> values;
  while (!in.AtEnd()) {
    values.clear();
    int c = in.Get();
    for (std::size_t i = 0; i < tables.InputNames.size(); ++i) {
      values.push_back(c == kEndOfFile ? kUndefined
                                       : ValueOfCharacter(static_cast<unsigned char>(c)));
      c = in.Get();
    }
    for (std::size_t i = 0; i < values.size(); ++i) evaluation.Set(tables.InputNames[i], values[i]);
    evaluation.Network();
    std::vector<LogicValue>& line = lines.emplace_back();
    for (std::string_view name : tables.OutputNames) {
      line.push_back(ValueOf(tables.Signals, name));
    }
  }
  return lines;
}

std::vector<FaultOutcome> SerialFaultSimulation(const NetworkTables& tables,
                                                std::string_view vectors,
                                                const std::vector<Fault>& faults) {
  const auto fault_free = RunWithFault(tables, vectors, nullptr);
  std::vector<FaultOutcome> outcomes(faults.size());
  for (std::size_t f = 0; f < faults.size(); ++f) {
    const auto faulty = RunWithFault(tables, vectors, &faults[f]);
    for (std::size_t v = 0; v < fault_free.size(); ++v) {
      Record(outcomes[f], CompareOutputs(fault_free[v], faulty[v]), v + 1);
      if (outcomes[f].status == FaultStatus::kDetected) break;
    }
  }
  return outcomes;
}

}  // namespace gatesim
