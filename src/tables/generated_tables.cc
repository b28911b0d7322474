#include "tables/generated_tables.h"

#include <utility>

namespace gatesim {
namespace {

// The names in columns of up to 64 bits each, without labels, so that
// messages show every bit by its name and a row of many inputs stays small.
std::vector<TableColumn> InputColumns(const std::vector<std::string>& names) {
  std::vector<TableColumn> columns;
  for (std::size_t i = 0; i < names.size(); i += 64) {
    TableColumn column;
    for (std::size_t j = i; j < names.size() && j < i + 64; ++j) column.bits.push_back(names[j]);
    columns.push_back(std::move(column));
  }
  return columns;
}

}  // namespace

std::optional<TestTable> ExhaustiveTable(const std::vector<std::string>& names) {
  if (names.size() > kMaxRepeatBits) return std::nullopt;
  TestTable table;
  table.columns = InputColumns(names);
  TableRow row;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    TableCell cell;
    cell.kind = TableCell::Kind::kEvery;
    row.cells.push_back(cell);
  }
  table.rows.push_back(std::move(row));
  return table;
}

TestTable RandomTable(const std::vector<std::string>& names, std::uint64_t rows,
                      std::uint64_t seed) {
  TestTable table;
  table.columns = InputColumns(names);
  TableRow row;
  row.random_rows = rows;
  row.seed = seed;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    TableCell cell;
    cell.kind = TableCell::Kind::kRandom;
    row.cells.push_back(cell);
  }
  table.rows.push_back(std::move(row));
  return table;
}

}  // namespace gatesim
