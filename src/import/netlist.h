// A combinational circuit as the format readers parse it, before it enters
// the tables: primary inputs and outputs in file order and gates that are
// functions of signals. A signal is either one of the file's own names or a
// helper of the importer's (an inverted literal, a cube of a cover, an
// unnamed AIGER node); helpers get their names only once every name of the
// file is known, so that they never collide with one.
//
// The readers check the syntax; what the circuit means as a whole (one
// driver per signal, nothing read that nothing drives, no loops) is checked
// when the tables are built (table_builder.h). A format whose tools write
// nets that nothing drives (BLIF) lets them through as undefined signals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gatesim {

using SignalId = std::uint32_t;

enum class GateFunction { kAnd, kNand, kOr, kNor, kXor, kXnor, kNot, kBuf, kConst0, kConst1 };

struct NetGate {
  GateFunction function;
  std::vector<SignalId> inputs;  // in file order; a signal may repeat
  SignalId output;
  std::size_t line;  // where the gate (or what made a helper gate) stands
};

struct NetSignal {
  std::string name;  // the file's name, or for a helper the wished-for name
  bool helper;
  std::size_t line;  // where the signal first appears
};

// One placement of a signal in the input or output list.
struct NetPort {
  SignalId signal;
  std::size_t line;
};

class Netlist {
 public:
  // The file's signal `name`: the same name always gives the same signal.
  SignalId Named(std::string_view name, std::size_t line);

  // A new helper signal; `hint` is the name it gets unless the file or an
  // earlier helper already has it.
  SignalId Helper(std::string hint, std::size_t line);

  void AddInput(SignalId signal, std::size_t line) { inputs_.push_back({signal, line}); }
  void AddOutput(SignalId signal, std::size_t line) { outputs_.push_back({signal, line}); }
  // A signal the file reads, even where no gate ends up reading it (a
  // column of a cover that only don't-cares use, say): it must be driven.
  void AddRead(SignalId signal, std::size_t line) { reads_.push_back({signal, line}); }
  void AddGate(GateFunction function, std::vector<SignalId> inputs, SignalId output,
               std::size_t line) {
    gates_.push_back({function, std::move(inputs), output, line});
  }

  // Signals read or listed as outputs that nothing drives stay undefined
  // (with a warning) instead of being an error.
  void AllowUndriven() { undriven_allowed_ = true; }
  bool undriven_allowed() const { return undriven_allowed_; }

  // Nothing declared: no input, output or gate.
  bool empty() const { return inputs_.empty() && outputs_.empty() && gates_.empty(); }

  // Once reading is done: Named() is not called again, so its index of names
  // goes.
  void ForgetNameIndex() { std::unordered_map<std::string, SignalId>().swap(named_); }
  // Once the gates are lowered: gates() is empty from here on.
  void ReleaseGates() { std::vector<NetGate>().swap(gates_); }

  // Gives helper `signal` its final name (the table builder's last step).
  void Rename(SignalId signal, std::string name) { signals_[signal].name = std::move(name); }

  const std::vector<NetSignal>& signals() const { return signals_; }
  const std::vector<NetPort>& inputs() const { return inputs_; }
  const std::vector<NetPort>& outputs() const { return outputs_; }
  const std::vector<NetPort>& reads() const { return reads_; }
  const std::vector<NetGate>& gates() const { return gates_; }

 private:
  std::vector<NetSignal> signals_;
  std::unordered_map<std::string, SignalId> named_;
  std::vector<NetPort> inputs_;
  std::vector<NetPort> outputs_;
  std::vector<NetPort> reads_;
  std::vector<NetGate> gates_;
  bool undriven_allowed_ = false;
};

// What is wrong with a circuit, and the line (from 1) where it shows.
struct LineError {
  std::size_t line = 0;
  std::string message;
};

// nullopt when nothing is wrong.
using LineStatus = std::optional<LineError>;

}  // namespace gatesim
