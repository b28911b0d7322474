// A test table's rows read from their text: once by the reader, which
// checks every row, and again on every walk over the rows (ForEachRow), so
// that a table of a million lines is held as its text, never as cells.
//
// A caller may rely on: the same rows and the same problems, with their
// line and byte column, on every read of the same text; a row's cells are
// checked against their columns as test_table.h describes; lines without a
// value (blank, comment) are passed over.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "tables/test_table.h"

namespace gatesim {

struct TableToken {
  std::string_view text;
  std::size_t column;  // from 1
};

// Splits a line into blank-separated tokens up to a `#` that starts one.
// A token may hold blanks inside single quotes or parentheses; an unclosed
// one is an error at its opening.
std::optional<TablePlace> SplitTableLine(std::string_view line, std::size_t line_number,
                                         std::vector<TableToken>& tokens);

// How many input bits a row repeats over (its `*` columns').
std::size_t RepeatBits(const std::vector<TableColumn>& columns, const TableRow& row);

// Calls `visit` with every row of `text`, whose first line is line
// `first_line` of the table, until it returns false; a row that does not
// fit `columns` ends the walk and comes back with its place. `row` is the
// one the rows are read into, one after the other.
std::optional<TablePlace> ReadTableRows(const std::vector<TableColumn>& columns,
                                        std::string_view text, std::size_t first_line,
                                        TableRow& row,
                                        const std::function<bool(const TableRow&)>& visit);

}  // namespace gatesim
