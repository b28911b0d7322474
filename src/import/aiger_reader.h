// Reads a combinational AIGER file, ASCII ("aag") or binary ("aig"), into a
// netlist: the header "M I L O A", inputs, outputs (inverted and constant
// ones included), AND gates, the symbol table ("i0 name", "o0 name") and
// the comment section after a line "c".
//
// - Binary AND gates are two deltas each, 7 bits a byte with the high bit
//   saying another byte follows: rhs0 = lhs - delta0, rhs1 = rhs0 - delta1,
//   with lhs > rhs0 >= rhs1.
// - Latches, and the later header fields B C J F (bad states, constraints,
//   justice, fairness) when not zero, are refused.
// - Names: an input or output without a symbol is called i<k> / o<k>, the
//   AND gate of variable v is n<v>, the inversion of a signal s is !s, and
//   the constants const0 / const1; all of these give way to the file's own
//   names. Each output is a signal of its own: a one-input "and" (or "not"
//   for an inverted literal, a constant gate for 0 and 1) drives it.
// - A line number in the binary part is that of the line holding the byte.
#pragma once

#include <string_view>

#include "import/netlist.h"

namespace gatesim {

// Adds the circuit in `text` to `netlist`; the first fault ends the reading.
LineStatus ReadAiger(std::string_view text, Netlist& netlist);

}  // namespace gatesim
