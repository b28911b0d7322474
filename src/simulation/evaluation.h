// Evaluates the gates for one input vector, literally on the tables: every
// gate is copied into WorkGate, every signal is found by name. This is the
// definition of the results; faster engines must match it byte for byte.
//
// A gate is evaluated only when all of its inputs are defined; its result
// goes to every output it drives, at once, so later gates of the same pass
// see it. Look-ups are find-or-insert: a name absent from Signals is entered
// with 0 and reads as 0.
//
// A caller may force one signal to a value (fault simulation's stuck-at
// faults): the evaluation then runs exactly as above, except where the
// forced name is read or stored.
#pragma once

#include <cstdint>
#include <string_view>

#include "network/network_tables.h"

namespace gatesim {

// One signal held at a value. With `gate` 0, every store under `name` leaves
// `value` and every gate reads `value` for it (it is then defined); with
// gate G (from 1, in GateList order), only gate G reads `value` for it, and
// everything else sees the signal as it is. Where Signals holds the name
// before the evaluation and when a vector sets it is up to the caller.
struct ForcedSignal {
  std::string_view name;
  LogicValue value = 0;
  std::uint32_t gate = 0;
};

// True when every input of `gate` is defined. Every input is looked up, also
// after an undefined one was found, so each name the gate reads is entered
// into Signals.
bool GateIsReady(SignalTable& signals, const GateRecord& gate);

// Evaluates one gate of GateList (read only), gate `number` of the list
// (from 1; it matters only to a forced signal's gate). Returns true when it
// stored a result over a signal that was -1, which is what lets another
// pass make progress; a name entered by a look-up (with 0) does not count.
bool EvaluateGate(NetworkTables& tables, const GateRecord& gate,
                  const ForcedSignal* forced = nullptr, std::uint32_t number = 0);

// Evaluates every gate once, in list order. Returns true when some signal
// went from -1 to defined.
bool EvaluatePass(NetworkTables& tables, const ForcedSignal* forced = nullptr);

// Runs passes until every name in OutputNames is defined, or until a pass
// defines no signal that was undefined (no later pass could then either;
// outputs still -1 stay so). Always runs at least one pass. Returns the
// number of passes.
std::uint64_t EvaluateNetwork(NetworkTables& tables, const ForcedSignal* forced = nullptr);

}  // namespace gatesim
