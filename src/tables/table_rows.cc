#include "tables/table_rows.h"

#include <random>

namespace gatesim {
namespace {

std::uint64_t Mask(std::size_t width) { return width >= 64 ? ~0ULL : (1ULL << width) - 1; }

}  // namespace

std::uint64_t CountRows(const TestTable& table) {
  std::uint64_t rows = 0;
  for (const TableRow& row : table.rows) {
    std::size_t repeat_bits = 0;
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
      if (row.cells[i].kind == TableCell::Kind::kEvery) repeat_bits += table.columns[i].bits.size();
    }
    rows += row.random_rows > 0 ? row.random_rows : 1ULL << repeat_bits;
  }
  return rows;
}

std::optional<TablePlace> ForEachRow(const TestTable& table,
                                     const std::function<bool(const ConcreteRow&)>& visit) {
  const std::size_t count = table.columns.size();
  std::vector<std::string> labels;
  for (const TableColumn& column : table.columns) labels.push_back(column.label);
  ConcreteRow concrete;
  concrete.values.resize(count);
  std::vector<std::optional<std::uint64_t>> known_inputs(count);
  std::mt19937_64 random;
  for (const TableRow& row : table.rows) {
    concrete.line = row.line;
    std::size_t repeat_bits = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (row.cells[i].kind == TableCell::Kind::kEvery) repeat_bits += table.columns[i].bits.size();
    }
    // The same rows on every walk: the generator starts again each time.
    if (row.random_rows > 0) random.seed(row.seed);
    const std::uint64_t rows = row.random_rows > 0 ? row.random_rows : 1ULL << repeat_bits;
    for (std::uint64_t combination = 0; combination < rows; ++combination) {
      ++concrete.number;
      // Inputs first, so that expressions can read them.
      std::size_t bits_left = repeat_bits;
      for (std::size_t i = 0; i < count; ++i) {
        const TableCell& cell = row.cells[i];
        const std::size_t width = table.columns[i].bits.size();
        ColumnValue& value = concrete.values[i];
        value = ColumnValue{};
        if (cell.kind == TableCell::Kind::kBits) {
          value.value = cell.value;
          value.known = cell.known;
        } else if (cell.kind == TableCell::Kind::kUndefined) {
          value.undefined = true;
        } else if (cell.kind == TableCell::Kind::kRandom) {
          value.value = random() & Mask(width);
          value.known = Mask(width);
        } else if (cell.kind == TableCell::Kind::kEvery) {
          bits_left -= width;
          value.value = (combination >> bits_left) & Mask(width);
          value.known = Mask(width);
        }
        known_inputs[i].reset();
        if (!table.columns[i].output && !value.undefined && value.known == Mask(width)) {
          known_inputs[i] = value.value;
        }
      }
      for (std::size_t i = 0; i < count; ++i) {
        const TableCell& cell = row.cells[i];
        if (cell.kind != TableCell::Kind::kExpression) continue;
        std::uint64_t result = 0;
        if (auto problem = cell.expression.Evaluate(known_inputs, labels, result)) {
          return TablePlace{row.line, cell.column + problem->offset, problem->message};
        }
        const std::size_t width = table.columns[i].bits.size();
        concrete.values[i].value = result & Mask(width);
        concrete.values[i].known = Mask(width);
      }
      if (!visit(concrete)) return std::nullopt;
    }
  }
  return std::nullopt;
}

std::string ShowValue(const ColumnValue& value, std::size_t width) {
  if (value.undefined) return "-1";
  std::string bits;
  for (std::size_t i = width; i-- > 0;) {
    bits += (value.known >> i & 1) == 0 ? 'x' : (value.value >> i & 1) != 0 ? '1' : '0';
  }
  if (width == 1 || value.known != Mask(width)) return bits;
  return bits + " (" + std::to_string(value.value) + ")";
}

}  // namespace gatesim
