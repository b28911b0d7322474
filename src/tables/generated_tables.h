// Test tables made rather than read: every combination of some inputs, or
// random rows of them, for comparing a network with a reference. The names
// stand in input columns of up to 64 bits without a label (so messages show
// each bit by its name); the tables have no output columns.
//
// A caller may rely on: the exhaustive table is one row of `*` (counting up,
// the first name most significant) and refuses more than kMaxRepeatBits
// names; the random table's rows depend only on the names' count, the
// number of rows and the seed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tables/test_table.h"

namespace gatesim {

// nullopt when there are more than kMaxRepeatBits names.
std::optional<TestTable> ExhaustiveTable(const std::vector<std::string>& names);

TestTable RandomTable(const std::vector<std::string>& names, std::uint64_t rows,
                      std::uint64_t seed);

}  // namespace gatesim
