// The test table: a truth table whose header names the network's signals,
// so that one table tests every network with those names, whatever its
// structure. The format is described in docs/formats.md ("The test table").
//
// A caller may rely on:
// - every column names signals of the network it was read for: an input
//   column only input names, an output column only output names, each bit
//   of a bus its own name, most significant first;
// - every row has one cell per column, already checked against its column
//   (a value that fits, `*` only in input columns, expressions only in
//   output columns and reading input columns only);
// - a row repeats over at most kMaxRepeatBits input bits;
// - a table has at least one row; anything else is an error with its line
//   and column, and the table is then left empty;
// - a UTF-8 byte order mark at the start is passed over (columns count the
//   bytes after it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "network/name_list.h"
#include "tables/table_expression.h"

namespace gatesim {

// At most 2^20 rows from one row of the table.
inline constexpr std::size_t kMaxRepeatBits = 20;

// A place in the table's text (line and byte column from 1) and what is
// wrong there.
struct TablePlace {
  std::size_t line = 0;
  std::size_t column = 0;
  std::string message;
};

struct TableColumn {
  std::string label;              // as messages and expressions name it: "a" for the bus a[4]
  bool output = false;            // checked against the run, rather than driving it
  std::vector<std::string> bits;  // signal names, most significant first
  std::size_t header_column = 0;  // where the header names it
};

struct TableCell {
  enum class Kind {
    kBits,        // value, known: the bits given (a bit written x is not known)
    kUndefined,   // -1: an output that must stay undefined; an undefined input
    kEvery,       // *: the row repeats over every value of this input column
    kExpression,  // (...): an output's value computed from the row's inputs
    kRandom,      // a random value of an input column, in a made row (TableRow::random_rows)
  };
  Kind kind = Kind::kBits;
  std::uint64_t value = 0;
  std::uint64_t known = 0;
  std::size_t column = 0;  // where the cell starts in its line
  TableExpression expression;
};

struct TableRow {
  std::size_t line = 0;
  std::vector<TableCell> cells;  // one per column
  // When not 0, the row stands for that many rows, drawn when they are
  // taken apart, so that many rows never stand in memory: its kRandom cells
  // take random values from a generator seeded with `seed`, row by row and
  // column by column.
  std::uint64_t random_rows = 0;
  std::uint64_t seed = 0;
};

struct TestTable {
  std::vector<TableColumn> columns;
  std::vector<TableRow> rows;
};

// Reads `text` for a network whose input and output lists are given; on an
// error returns its place and leaves `table` empty.
std::optional<TablePlace> ReadTestTable(std::string_view text, const NameList& inputs,
                                        const NameList& outputs, TestTable& table);

}  // namespace gatesim
