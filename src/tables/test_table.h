// The test table: a truth table whose header names the network's signals,
// so that one table tests every network with those names, whatever its
// structure. The format is described in docs/formats.md ("The test table").
//
// A caller may rely on:
// - every column names signals of the network it was read for: an input
//   column only input names, an output column only output names, each bit
//   of a bus its own name, most significant first; a name that is an input
//   and an output name is an output column when a gate drives it, and
//   otherwise needs `=NAME` for its output column;
// - every row has one cell per column, already checked against its column
//   (a value that fits, `*` only in input columns, expressions only in
//   output columns and reading input columns only); a value that starts
//   with 0x is hex in every column;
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

// A table's rows are held in one of two ways: a made table's in `rows`, a
// read table's as its text, read again on every walk (ForEachRow), so that
// a table of a million lines takes little more memory than its text.
struct TestTable {
  std::vector<TableColumn> columns;
  std::vector<TableRow> rows;
  std::string text;                 // a read table's, as it was read
  std::size_t row_text_start = 0;   // where in `text` the line of its first row starts
  std::size_t row_text_line = 0;    // that line's number
  std::uint64_t row_text_rows = 0;  // how many rows the text stands for
};

// Reads `text` for a network whose input and output lists are given, and
// the names a gate drives (which make a name that is an input and an
// output name an output column); on an error returns its place and leaves
// `table` empty. Every row is read here, so a fault in the last row is
// found before anything runs. The table keeps the text: pass it with
// std::move to hold it once.
std::optional<TablePlace> ReadTestTable(std::string text, const NameList& inputs,
                                        const NameList& outputs,
                                        const std::vector<std::string>& driven, TestTable& table);

}  // namespace gatesim
