// The in-memory network: signal values, the input and output lists and the
// gates, as plain value containers held together in one object.
//
// A caller may rely on:
// - every map orders its keys by bytes (unsigned character codes; a prefix
//   sorts first), so "typ" sorts after names that start with a capital or a
//   digit;
// - find-or-insert look-ups (operator[]) enter an absent signal with 0, not
//   -1, and an absent record key with the empty text;
// - appending a record stores an independent copy.
// Nothing in the library empties Signals, InputNames, OutputNames or
// GateList: every load adds to what earlier loads left.
#pragma once

#include <vector>

#include "network/gate_record.h"
#include "network/name_list.h"
#include "network/signal_table.h"

namespace gatesim {

// A gate (see gate_record.h): "typ" holds the gate's type, every other key
// is a signal name holding its role at the gate, "in" or "out". A signal
// named "typ" shares the key with the type.

inline constexpr const char* kTypeKey = "typ";
inline constexpr const char* kRoleIn = "in";
inline constexpr const char* kRoleOut = "out";

// The five tables of one loaded network. The window owns one process-wide
// instance; tests make their own.
struct NetworkTables {
  SignalTable Signals;
  NameList InputNames;   // one name per character of an input vector
  NameList OutputNames;  // one name per value of an output line
  std::vector<GateRecord> GateList;
  GateRecord WorkGate;  // the gate being read or evaluated
};

}  // namespace gatesim
