// The LUT gates of .bench files as ABC writes them after mapping
// (`n = LUT 0x8 ( a, b )`): the constant's bit i is the output for the
// input combination i, the first input its least significant bit. A LUT
// has at most 6 inputs and its constant exactly as many hexadecimal digits
// as ABC writes: 2^inputs / 4, and at least one.
//
// A LUT is built from the distinct inputs its table depends on (a repeated
// input counts once; an input whose value never changes the output is left
// out): the XOR of two or more of them when the table is their parity (XNOR
// when inverted), otherwise a cover of prime implicants of the on-set or of
// the off-set, whichever makes fewer gates (then fewer rows, then the
// on-set). The same constant and inputs always give the same gates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "import/netlist.h"

namespace gatesim {

inline constexpr std::size_t kMaxLutInputs = 6;

// The table that `constant` ("0x" and the digits, in either letter case)
// gives a LUT of `inputs` inputs (at most kMaxLutInputs), or the message of
// what is wrong with it.
std::variant<std::uint64_t, std::string> ReadLutConstant(std::string_view constant,
                                                         std::size_t inputs);

struct LutFunction {
  std::vector<SignalId> inputs;  // the distinct inputs the table depends on
  bool parity = false;           // the XOR of `inputs`; with `inverted`, the XNOR
  bool inverted = false;
  std::vector<std::string> rows;  // otherwise a cover over `inputs`, as in Cover
  char set = '1';
};

// Builds LUTs, remembering the cover of every table met so far.
class LutFunctions {
 public:
  // What the LUT with table `table` over `inputs` (in file order, repeats
  // allowed) computes.
  LutFunction Of(std::uint64_t table, const std::vector<SignalId>& inputs);

 private:
  // By the count of inputs, then the table over just those inputs.
  std::unordered_map<std::uint64_t, LutFunction> shapes_[kMaxLutInputs + 1];
};

}  // namespace gatesim
