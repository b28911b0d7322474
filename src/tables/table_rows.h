// The rows a test table stands for: every row that repeats (`*`) taken
// apart into one row per combination of its repeated input bits, and every
// expression computed. This is the order the rows run in.
//
// A caller may rely on: the rows of the table in order; within a repeated
// row, the combinations counting up with the first `*` column most
// significant; rows numbered from 1 across the whole table; an expected
// value computed from an expression keeps the column's low bits.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tables/test_table.h"

namespace gatesim {

struct ColumnValue {
  std::uint64_t value = 0;
  std::uint64_t known = 0;  // the bits that are given; the others are x
  bool undefined = false;   // -1
};

struct ConcreteRow {
  std::uint64_t number = 0;         // from 1
  std::size_t line = 0;             // of the table row it comes from
  std::vector<ColumnValue> values;  // one per column
};

// How many rows the table stands for.
std::uint64_t CountRows(const TestTable& table);

// Calls `visit` for every row in order until it returns false. A problem
// (an expression that reads an x input, a division by zero) ends the walk
// and comes back with its place.
std::optional<TablePlace> ForEachRow(const TestTable& table,
                                     const std::function<bool(const ConcreteRow&)>& visit);

// A column's value as messages show it: 0, 1, x or -1 for one bit; for a
// bus its bits (x for a bit not given), and the number in decimal when
// every bit is given: 0110 (6).
std::string ShowValue(const ColumnValue& value, std::size_t width);

}  // namespace gatesim
