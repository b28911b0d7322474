// The tables compiled into flat, integer-indexed arrays for the fast engine:
// one index per signal name, and per gate of a known type its rule and the
// indices of its inputs and outputs, in list order.
//
// A caller may rely on:
// - evaluating the compiled gates on the value array gives exactly what the
//   literal evaluation gives on Signals (see sequential_engine.h);
// - a name absent from Signals reads as 0, like a find-or-insert look-up;
// - WriteBack() leaves Signals (and WorkGate) exactly as the literal run of
//   at least one vector would have left them, absent names included.
// Gates of an unknown type are left out: they only read, and every name they
// read is entered by WriteBack().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "network/gate_types.h"
#include "network/network_tables.h"

namespace gatesim {

// The value array holds -1, 0 and 1, plus this mark for a name that Signals
// does not hold and that only gates store into (nothing reads it): it stays
// out of Signals unless a gate stores a result under it.
inline constexpr std::int8_t kNotEntered = 2;

struct CompiledNetwork {
  // Per signal index; the names are views of the tables' own strings.
  std::vector<std::string_view> names;
  std::vector<LogicValue*> slots;  // its entry in Signals, or nullptr when absent
  std::vector<bool> looked_up;     // read by some step, so the run always enters it

  // Per gate of a known type, in list order: its inputs are
  // pins[pin_begin[g], out_begin[g]), its outputs
  // pins[out_begin[g], pin_begin[g + 1]).
  std::vector<GateType> gate_types;
  std::vector<std::uint32_t> pin_begin;
  std::vector<std::uint32_t> out_begin;
  std::vector<std::uint32_t> pins;

  std::vector<std::uint32_t> input_signals;   // one per InputNames entry
  std::vector<std::uint32_t> output_signals;  // one per OutputNames entry

  std::size_t gate_count() const { return gate_types.size(); }
  std::size_t signal_count() const { return names.size(); }
};

// Compiles the tables; they must not change until WriteBack().
CompiledNetwork CompileNetwork(NetworkTables& tables);

// The starting value array: each signal's value in Signals, 0 for an absent
// name that is read, kNotEntered for an absent name that is only stored.
std::vector<std::int8_t> InitialValues(const CompiledNetwork& network);

// Stores every value into Signals, entering the names the literal run enters,
// and leaves WorkGate as the literal run leaves it (a copy of the last gate,
// with an empty "typ" added when that gate was ready and had none).
void WriteBack(const CompiledNetwork& network, const std::vector<std::int8_t>& values,
               NetworkTables& tables);

}  // namespace gatesim
