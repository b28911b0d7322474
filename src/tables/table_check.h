// A test table run through the network: the positional input vectors its
// rows give, and the check of the output lines that run wrote.
//
// A caller may rely on:
// - one vector per row of the table (ForEachRow), one character per entry
//   of InputNames: the row's value for a name that an input column sets
//   (at every position the name holds), `x` (undefined) for every other
//   position and for a bit the row leaves x or -1; vectors are separated by
//   line ends, with none after the last, so a run reads exactly the rows;
// - the check compares line k of the output with row k, output column by
//   output column; a bit given 0 or 1 must be that value, x takes any
//   value, -1 must be undefined. A missing line fails its row.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_error.h"
#include "network/name_list.h"
#include "network/network_tables.h"
#include "tables/table_rows.h"
#include "tables/test_table.h"

namespace gatesim {

// The vectors of every row for a network whose input list is `inputs`; a
// problem while the rows are taken apart (ForEachRow) comes back.
std::optional<TablePlace> BuildTableVectors(const TestTable& table, const NameList& inputs,
                                            std::string& vectors);

// The same text handed to `write` in pieces, in order, until it returns
// false (a write that failed: the caller keeps its reason).
std::optional<TablePlace> WriteTableVectors(const TestTable& table, const NameList& inputs,
                                            const std::function<bool(std::string_view)>& write);

struct ColumnMismatch {
  std::size_t column = 0;  // in the table
  ColumnValue expected;
  ColumnValue got;
};

// An output whose value differs from the reference network's.
struct NameMismatch {
  std::string name;
  int expected = 0;  // the reference's value: -1, 0 or 1
  int got = 0;
};

// One row as the check found it.
struct RowVerdict {
  const ConcreteRow* row = nullptr;
  bool has_line = true;  // the run wrote a line for it
  std::vector<ColumnMismatch> mismatches;
  std::vector<NameMismatch> against_reference;
  bool Passed() const { return has_line && mismatches.empty() && against_reference.empty(); }
};

// A reference network's output lines for the same rows, read from an open
// descriptor (left open) as they come, and its output names; every one of
// them must be an output name of the network checked.
struct ReferenceLines {
  const NameList* names = nullptr;
  int descriptor = -1;
};

struct TableCheck {
  FileStatus error;  // the output file could not be read
  std::uint64_t rows = 0;
  std::uint64_t mismatched = 0;
  bool Passed() const { return !error && mismatched == 0; }
};

// Compares the output lines of `output_lines` (a file's name) with the
// rows, handing every row's verdict to `verdict`.
// With `reference`, every output of the reference is compared with the
// output of the same name as well.
TableCheck CheckTableOutput(const TestTable& table, const NameList& outputs,
                            const std::string& output_lines,
                            const std::function<void(const RowVerdict&)>& verdict,
                            const ReferenceLines* reference = nullptr);

// "t.tbl:3: row 7 (a=3 b=...): output 's' expected 1000 (8), got 0111 (7)",
// one line per mismatched column, "... output 'y' expected 1 (the
// reference), got 0" per output that differs from the reference; a made
// table's rows have no line. `table_name` is shown as it is (quote it
// first).
std::vector<std::string> DescribeVerdict(const std::string& table_name, const TestTable& table,
                                         const RowVerdict& verdict);

// A mismatched output of a row as messages and reports show it.
struct MismatchText {
  std::string output;  // the column's label or the output's name, unquoted
  std::string expected;
  std::string got;
  bool from_reference = false;  // expected is the reference network's value
};
std::vector<MismatchText> MismatchTexts(const TestTable& table, const RowVerdict& verdict);

// The row's input columns as "a=3 b=4 c0=1" (a bus in decimal when known).
std::string ShowInputs(const TestTable& table, const ConcreteRow& row);

}  // namespace gatesim
