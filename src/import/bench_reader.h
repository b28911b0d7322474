// Reads the ISCAS .bench format into a netlist:
//
//   # a comment, to the end of the line
//   INPUT(a)
//   OUTPUT(y)
//   y = NAND(a, b)
//
// Gate types, in any letter case: AND, NAND, OR, NOR, XOR, XNOR, NOT, BUF
// (also BUFF), and CONST0() / CONST1() without inputs. Blanks may stand
// anywhere between the parts; a name is any run of bytes without blanks,
// "(", ")", "=", "," and "#". DFF is refused as a sequential element.
//
// ABC's LUT gates, "n = LUT 0x8 ( a, b )", become and/or/not/xor gates that
// compute the table exactly (lut_function.h); the output keeps its name and
// the helpers of its cover are named as cover_lowering.h says.
#pragma once

#include <string_view>

#include "import/netlist.h"

namespace gatesim {

// Adds what `text` declares to `netlist`; the first fault ends the reading.
LineStatus ReadBench(std::string_view text, Netlist& netlist);

}  // namespace gatesim
