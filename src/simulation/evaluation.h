// Evaluates the gates for one input vector, literally on the tables: every
// gate is copied into WorkGate, every signal is found by name. This is the
// definition of the results; faster engines must match it byte for byte.
//
// A gate is evaluated only when all of its inputs are defined; its result
// goes to every output it drives, at once, so later gates of the same pass
// see it. Look-ups are find-or-insert: a name absent from Signals is entered
// with 0 and reads as 0.
#pragma once

#include <cstdint>

#include "network/network_tables.h"

namespace gatesim {

// True when every input of `gate` is defined. Every input is looked up, also
// after an undefined one was found, so each name the gate reads is entered
// into Signals.
bool GateIsReady(SignalTable& signals, const GateRecord& gate);

// Evaluates one gate of GateList (read only). Returns true when it stored a
// result over a signal that was -1, which is what lets another pass make
// progress; a name entered by a look-up (with 0) does not count.
bool EvaluateGate(NetworkTables& tables, const GateRecord& gate);

// Evaluates every gate once, in list order. Returns true when some signal
// went from -1 to defined.
bool EvaluatePass(NetworkTables& tables);

// Runs passes until every name in OutputNames is defined, or until a pass
// defines no signal that was undefined (no later pass could then either;
// outputs still -1 stay so). Always runs at least one pass. Returns the
// number of passes.
std::uint64_t EvaluateNetwork(NetworkTables& tables);

}  // namespace gatesim
