// Counterexamples as test tables: the text a user keeps (a header of the
// shared primary inputs, one row of 0, 1 and `*` per counterexample), and
// the table the engine runs to confirm them.
//
// A caller may rely on:
// - the text reads back (docs/formats.md, "The test table") as one input
//   column per name, in order, and stands for exactly the rows of the
//   counterexamples (without inputs: one output column of `x`, so that
//   only the reference decides); a name no header can hold (one with a quote or a line
//   end) makes it nullopt, naming it in `problem`;
// - EngineTable() holds first each counterexample's example row, then its
//   rows: all of them where they repeat over at most kExpandedFree inputs,
//   else `sample` of them drawn from `seed`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "prove/proof.h"
#include "tables/test_table.h"

namespace gatesim::prove {

inline constexpr std::size_t kExpandedFree = 12;

// `outputs`: the network's output names. An input that is also one gets
// an `=NAME` column of `x` as well, which the reader asks for.
std::optional<std::string> CounterexampleText(const std::vector<std::string>& inputs,
                                              const std::vector<std::string>& outputs,
                                              const std::vector<CounterexampleRow>& rows,
                                              std::string& problem);

TestTable EngineTable(const std::vector<std::string>& inputs,
                      const std::vector<CounterexampleRow>& rows, std::uint64_t sample,
                      std::uint64_t seed);

}  // namespace gatesim::prove
