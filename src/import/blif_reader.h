// Reads one combinational BLIF model into a netlist: ".model", ".inputs",
// ".outputs", ".names" with single-output covers, ".end"; "\" at the end of
// a line continues it on the next, "#" starts a comment.
//
// A cover is read as an and/or/not network: every row is an AND of its
// literals ("1" the input, "0" its inversion, "-" left out); the rows of an
// on-set (output column 1) are ORed, those of an off-set (output column 0)
// NORed. A cover without rows is constant 0; a row without literals makes
// an on-set constant 1 and an off-set constant 0. One row becomes one gate
// (an AND, or a NAND for an off-set), one literal a buffer or inverter. The
// inversion of a signal s is the helper !s, the AND of row k of a cover
// driving y the helper y.k.
//
// Refused: ".latch" (sequential), ".subckt", ".gate" and other directives,
// a cover that mixes on-set and off-set rows, and a second model.
#pragma once

#include <string_view>

#include "import/netlist.h"

namespace gatesim {

// Adds the model in `text` to `netlist`; the first fault ends the reading.
LineStatus ReadBlif(std::string_view text, Netlist& netlist);

}  // namespace gatesim
