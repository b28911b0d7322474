// A test table run through the network: the positional input vectors its
// rows give, and the check of the output lines that run wrote.
//
// A caller may rely on:
// - one vector per row of the table (ForEachRow), one character per entry
//   of InputNames: the row's value for a name that an input column sets
//   (at every position the name holds), `x` (undefined) for every other
//   position and for a bit the row leaves x or -1; vectors are separated by
//   line ends, with none after the last, so a run reads exactly the rows;
// - the check compares the output line of row k with row k, output column by
//   output column; a bit given 0 or 1 must be that value, x takes any
//   value, -1 must be undefined. A missing line fails its row.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "network/name_list.h"
#include "network/network_tables.h"
#include "tables/table_rows.h"
#include "tables/test_table.h"

namespace gatesim {

// The positional vector of each row for a network whose input list is
// `inputs`: one character per entry, no line end.
class RowVectors {
 public:
  RowVectors(const TestTable& table, const NameList& inputs);
  void Append(const ConcreteRow& row, std::string& vectors) const;
  std::size_t Width() const { return width_; }

 private:
  struct BitPlaces {
    std::size_t column = 0;
    std::size_t shift = 0;               // of the bit in the column's value
    std::vector<std::size_t> positions;  // where the name stands in the vector
  };
  std::size_t width_ = 0;
  std::vector<BitPlaces> bits_;
};

// The vectors of every row, separated by line ends with none after the
// last (so a run reads exactly the rows); a problem while the rows are
// taken apart (ForEachRow) comes back.
std::optional<TablePlace> BuildTableVectors(const TestTable& table, const NameList& inputs,
                                            std::string& vectors);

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

// Checks one row at a time against the output line the network gave for
// it and, with a reference network, against the reference's line: every
// output of the reference is compared with the network's output of the
// same name (each must be one), whatever order the two lists hold them in.
class RowChecker {
 public:
  RowChecker(const TestTable& table, const NameList& outputs,
             const NameList* reference_outputs = nullptr);

  // `line` and `reference_line` without their line end; a line that is not
  // one value per output fails the row as a missing one.
  void Check(std::string_view line, std::string_view reference_line, RowVerdict& verdict) const;

 private:
  void CheckColumns(const std::vector<int>& values, RowVerdict& verdict) const;

  const TestTable& table_;
  std::size_t output_count_ = 0;
  std::vector<std::vector<std::size_t>> places_;  // per output column and bit
  struct Shared {
    std::string name;
    std::size_t in_reference = 0;
    std::size_t in_network = 0;
  };
  std::vector<Shared> shared_;
  std::size_t reference_count_ = 0;
  bool has_reference_ = false;
  mutable std::vector<int> values_, reference_values_;  // of the row being checked
};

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

// A name as "NAME=VALUE" shows it: quoted when it holds what would make the
// pair read otherwise (a blank, '=') or is empty, else escaped.
std::string ShowName(const std::string& name);

// The row's input columns as "a=3 b=4 c0=1" (a bus in decimal when known).
std::string ShowInputs(const TestTable& table, const ConcreteRow& row);

}  // namespace gatesim
