// Turns a parsed circuit into the tables' own form: what loading a
// description that declares the primary inputs and outputs and these gates
// would give.
//
// - InputNames holds the primary inputs in file order and nothing else;
//   OutputNames the primary outputs in file order. Every signal, helpers
//   included, is entered in Signals with -1.
// - Every gate becomes records of the four known types: NAND is "not" with
//   several inputs; NOR and XNOR are "or" / "xor" into a helper and a "not";
//   BUF is "and" with one input; constant 1 is "and" and constant 0 "or",
//   both without inputs. A record holds one entry per name, so repeated
//   inputs merge for and/or and cancel in pairs for xor (which keeps the
//   function of 0s and 1s).
// - The records come in an order where every gate follows the gates that
//   drive it (the file's order wherever it already is one), so one pass
//   computes the network.
// - Helpers are named after their hint, with "_2", "_3", ... added when the
//   file or an earlier helper already has the name.
#pragma once

#include "import/netlist.h"
#include "network/network_tables.h"

namespace gatesim {

// Fills `tables` (expected empty) from `netlist`, adding the helpers of NOR
// and XNOR to it and giving every helper its final name. Refuses, with the line to
// blame: a name that holds "'" or is "typ"; a signal driven twice (at the
// later line, naming the earlier; a primary input counts as driven); a
// signal read or listed as output that nothing drives, unless the netlist
// allows that, when it stays undefined and `warnings` gets it, once, at the
// first line that uses it; a loop of gates, naming its signals. On an error
// `tables` is left as it was.
LineStatus BuildTables(Netlist& netlist, NetworkTables& tables, std::vector<LineError>& warnings);

// Adds `part` to `tables` as a load would: every signal of `part` set to -1,
// the name lists and the gates appended, and WorkGate holding the last gate
// appended (unchanged when `part` has none).
void AppendTables(NetworkTables& tables, NetworkTables&& part);

}  // namespace gatesim
