// Whether a network's gates come in driving order: no gate of a known type
// reads a signal that it or a later gate of a known type drives (gates of an
// unknown type store nothing, so they neither drive nor wait). Imports give
// this order. In such a network every gate reads only what the vector and
// the gates before it set, so each pass after a vector's first stores what
// the first stored; fault collapsing and fault simulation by patterns
// depend on it.
//
// A caller may rely on: the answer depends only on GateList (the gates'
// types and their input and output names), not on Signals or the name
// lists.
#pragma once

#include "network/network_tables.h"

namespace gatesim {

bool InDrivingOrder(const NetworkTables& tables);

}  // namespace gatesim
