// A proof's outcome as people and reports read it: the verdict line, a
// counterexample cube as NAME=VALUE pairs, the suspects, and the entry of
// a test report. Every front end (the command, the window) says a proof
// the same way through these.
//
// A caller may rely on: names shown as messages show them (ShowName,
// QuoteName); a cube's values as 0, 1 and * in input order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "prove/proof.h"
#include "tables/test_report.h"

namespace gatesim::prove {

// "a0=1 a1=* ...".
std::string CubeText(const std::vector<std::string>& inputs, const std::vector<std::int8_t>& cube);

// "01*..": one character per input.
std::string CubeCells(const std::vector<std::int8_t>& cube);

// "gate 2 (or, 'x0.or'), gate 6 (not, 'c1')": the first `most`.
std::string SuspectsText(const std::vector<Suspect>& suspects, std::size_t most);

// "equivalent: 5 outputs equal on every row", "differs: ...", "undecided: ...";
// `limit` is the conflict limit the proof had.
std::string VerdictText(const ProofResult& result, std::uint64_t limit);

ProofEntry ReportEntry(const ProofResult& result, const std::vector<std::string>& inputs,
                       const std::string& message);

}  // namespace gatesim::prove
