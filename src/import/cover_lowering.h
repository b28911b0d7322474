// Builds single-output covers (sums of products) as netlist gates, for the
// readers whose formats hold covers (BLIF) or tables made into covers (the
// LUTs of .bench files).
//
// Every row is an AND of its literals ('1' the input, '0' its inversion,
// '-' left out); the rows of an on-set are ORed, those of an off-set
// NORed. A cover without rows is constant 0; a row without literals makes
// an on-set constant 1 and an off-set constant 0. One row becomes one gate
// (an AND, or a NAND for an off-set), one literal a buffer or an inverter.
// The inversion of a signal s is the helper !s, made once per signal for
// all the covers built by one CoverLowering; the AND of row k of a cover
// driving y is the helper y.k. Every gate carries the cover's line.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "import/netlist.h"

namespace gatesim {

struct Cover {
  std::vector<SignalId> inputs;
  SignalId output = 0;
  std::size_t line = 0;
  std::vector<std::string> rows;  // the input columns of each row: 0, 1 or -
  char set = 0;                   // '0' off-set; '1' (or 0, before any row) on-set
};

class CoverLowering {
 public:
  explicit CoverLowering(Netlist& netlist) : netlist_(netlist) {}

  // Adds the gates that compute `cover` to the netlist.
  void Add(const Cover& cover);

 private:
  SignalId Literal(SignalId input, char column, std::size_t line);
  std::vector<SignalId> Literals(const Cover& cover, std::size_t k);
  void OneRow(const Cover& cover, bool on_set);
  SignalId Term(const Cover& cover, std::size_t k);

  Netlist& netlist_;
  std::unordered_map<SignalId, SignalId> inverted_;
};

}  // namespace gatesim
