/*
 * Turns a test table into the concrete rows it stands for and hands them one at a time to a
 * callback. ForEachRow sends the rows already held in the table, and then those read from its kept
 * text, through one RowWalk, which sets the directly given cells first and computes the expression
 * cells after them. The walk refills a single ConcreteRow, so a callback that needs a row later
 * must copy it.
 */
#include "tables/table_rows.h"

#include <random>

#include "tables/row_reader.h"

namespace gatesim {
namespace {

// A shift by 64 is undefined in C++, so the full width is a case of its own; width 4 gives 0xF.
std::uint64_t Mask(std::size_t width) { return width >= 64 ? ~0ULL : (1ULL << width) - 1; }

}  // namespace

std::uint64_t CountRows(const TestTable& table) {
  std::uint64_t rows = table.row_text_rows;
  for (const TableRow& row : table.rows) {
    rows += row.random_rows > 0 ? row.random_rows : 1ULL << RepeatBits(table.columns, row);
  }
  return rows;
}

namespace {

// Takes rows apart, one table row after the other, into `concrete`.
class RowWalk {
 public:
  RowWalk(const TestTable& table, const std::function<bool(const ConcreteRow&)>& visit)
      : table_(table), visit_(visit), known_inputs_(table.columns.size()) {
    for (const TableColumn& column : table.columns) labels_.push_back(column.label);
    concrete_.values.resize(table.columns.size());
  }

  // False when the walk ends here: `visit` said so, or `problem`.
  bool Visit(const TableRow& row) {
    concrete_.line = row.line;
    const std::size_t repeat_bits = RepeatBits(table_.columns, row);
    // The same rows on every walk: the generator starts again each time.
    if (row.random_rows > 0) random_.seed(row.seed);
    const std::uint64_t rows = row.random_rows > 0 ? row.random_rows : 1ULL << repeat_bits;
    for (std::uint64_t combination = 0; combination < rows; ++combination) {
      // Not reset between table rows, so the numbers run on across the whole table.
      ++concrete_.number;
      SetInputs(row, repeat_bits, combination);
      if (!Compute(row) || !visit_(concrete_)) return false;
    }
    return true;
  }

  std::optional<TablePlace> problem;

 private:
  // Inputs first, so that expressions can read them.
  void SetInputs(const TableRow& row, std::size_t repeat_bits, std::uint64_t combination) {
    // The first repeated cell takes the top bits: with widths 2 and 1 and combination 5 (101),
    // bits_left goes 3, 1, 0 and the cells get 2 and 1.
    std::size_t bits_left = repeat_bits;
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
      const TableCell& cell = row.cells[i];
      const std::size_t width = table_.columns[i].bits.size();
      ColumnValue& value = concrete_.values[i];
      value = ColumnValue{};
      if (cell.kind == TableCell::Kind::kBits) {
        value.value = cell.value;
        value.known = cell.known;
      } else if (cell.kind == TableCell::Kind::kUndefined) {
        value.undefined = true;
      } else if (cell.kind == TableCell::Kind::kRandom) {
        // One draw per random cell, in column order; another order would give other rows for the
        // same seed.
        value.value = random_() & Mask(width);
        value.known = Mask(width);
      } else if (cell.kind == TableCell::Kind::kEvery) {
        bits_left -= width;
        value.value = (combination >> bits_left) & Mask(width);
        value.known = Mask(width);
      }
      // Output columns, undefined cells and inputs with an x bit stay nullopt, so an expression
      // that reads one comes back with a problem.
      known_inputs_[i].reset();
      if (!table_.columns[i].output && !value.undefined && value.known == Mask(width)) {
        known_inputs_[i] = value.value;
      }
    }
  }

  bool Compute(const TableRow& row) {
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
      const TableCell& cell = row.cells[i];
      if (cell.kind != TableCell::Kind::kExpression) continue;
      std::uint64_t result = 0;
      if (auto found = cell.expression.Evaluate(known_inputs_, labels_, result)) {
        problem = TablePlace{row.line, cell.column + found->offset, found->message};
        return false;
      }
      const std::size_t width = table_.columns[i].bits.size();
      // Wraps to the column's width: 15+1 in a 4-bit column expects 0.
      concrete_.values[i].value = result & Mask(width);
      concrete_.values[i].known = Mask(width);
    }
    return true;
  }

  const TestTable& table_;
  const std::function<bool(const ConcreteRow&)>& visit_;
  std::vector<std::string> labels_;
  ConcreteRow concrete_;
  std::vector<std::optional<std::uint64_t>> known_inputs_;
  std::mt19937_64 random_;
};

}  // namespace

std::optional<TablePlace> ForEachRow(const TestTable& table,
                                     const std::function<bool(const ConcreteRow&)>& visit) {
  RowWalk walk(table, visit);
  for (const TableRow& row : table.rows) {
    if (!walk.Visit(row)) return walk.problem;
  }
  if (table.row_text_rows == 0) return std::nullopt;
  TableRow row;
  // A false from Visit ends the reading as well. An expression problem is then in walk.problem;
  // when only `visit` ended the walk, both are empty.
  std::optional<TablePlace> problem = ReadTableRows(
      table.columns, std::string_view(table.text).substr(table.row_text_start), table.row_text_line,
      row, [&walk](const TableRow& read) { return walk.Visit(read); });
  return problem ? problem : walk.problem;
}

std::string ShowValue(const ColumnValue& value, std::size_t width) {
  if (value.undefined) return "-1";
  std::string bits;
  // Most significant bit first: width 4 with known 1011 and value 0010 shows 0x10.
  for (std::size_t i = width; i-- > 0;) {
    bits += (value.known >> i & 1) == 0 ? 'x' : (value.value >> i & 1) != 0 ? '1' : '0';
  }
  if (width == 1 || value.known != Mask(width)) return bits;
  return bits + " (" + std::to_string(value.value) + ")";
}

}  // namespace gatesim
