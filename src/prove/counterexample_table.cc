/*
 * Renders counterexamples in two forms: text with a header and one line per row, and an engine
 * table with two rows per counterexample. Both read the same cube values, in which kFree marks an
 * input that may be 0 or 1; it becomes `*` in the text and an every or random cell in the table.
 * Only the text form can fail, on a name that no header can hold.
 */
#include "prove/counterexample_table.h"

#include <algorithm>

#include "io/quoting.h"
#include "prove/cube_shrink.h"

namespace gatesim::prove {
namespace {

// A header word for `name`: bare where the reader takes it as it stands,
// else in single quotes.
std::optional<std::string> HeaderWord(const std::string& name) {
  if (name.find('\'') != std::string::npos || name.find('\n') != std::string::npos ||
      name.find('\r') != std::string::npos) {
    return std::nullopt;
  }
  // Quotes go round an empty name, a leading # or =, and a name with brackets, spaces, control
  // bytes or bytes from 0x7f up: a[0] becomes 'a[0]'.
  const bool bare =
      !name.empty() && name[0] != '#' && name[0] != '=' &&
      std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte >= 0x7f || c == '[' || c == ']' || c == '(' || c == ')';
      });
  return bare ? name : "'" + name + "'";
}

TableCell Cell(std::int8_t value, TableCell::Kind free_kind) {
  TableCell cell;
  if (value == kFree) {
    cell.kind = free_kind;
  } else {
    cell.value = static_cast<std::uint64_t>(value);
    cell.known = 1;
  }
  return cell;
}

}  // namespace

std::optional<std::string> CounterexampleText(const std::vector<std::string>& inputs,
                                              const std::vector<std::string>& outputs,
                                              const std::vector<CounterexampleRow>& rows,
                                              std::string& problem) {
  std::string both, any_value;
  for (const std::string& name : inputs) {
    if (std::find(outputs.begin(), outputs.end(), name) == outputs.end()) continue;
    // The raw name never reaches the caller: it is an input too, so the header loop below returns
    // nullopt for it.
    both += " =" + HeaderWord(name).value_or(name);
    any_value += " x";
  }
  // Without inputs a table still needs a column: an output's, where any
  // value passes, so that only the reference decides each row.
  if (inputs.empty() && !rows.empty()) {
    std::optional<std::string> word = HeaderWord(rows.front().output);
    if (!word) {
      problem = "the output " + QuoteName(rows.front().output) + " cannot stand in a table header";
      return std::nullopt;
    }
    both = "=" + *word;
    any_value = "x";
  }
  std::string text = "# every row differs from the reference";
  std::string header;
  for (const std::string& name : inputs) {
    std::optional<std::string> word = HeaderWord(name);
    if (!word) {
      problem = "the input " + QuoteName(name) + " cannot stand in a table header";
      return std::nullopt;
    }
    header += (header.empty() ? "" : " ") + *word;
  }
  text += "\n" + header + both + "\n";
  for (const CounterexampleRow& row : rows) {
    std::string line;
    for (std::int8_t value : row.values) {
      line += line.empty() ? "" : " ";
      line += value == kFree ? '*' : static_cast<char>('0' + value);
    }
    text += line + any_value + "  # e.g. output " + QuoteName(row.output) + "\n";
  }
  return text;
}

TestTable EngineTable(const std::vector<std::string>& inputs,
                      const std::vector<CounterexampleRow>& rows, std::uint64_t sample,
                      std::uint64_t seed) {
  TestTable table;
  for (const std::string& name : inputs) {
    TableColumn column;
    column.bits = {name};
    table.columns.push_back(std::move(column));
  }
  for (const CounterexampleRow& row : rows) {
    TableRow example;
    // These cells are all 0 or 1, so the free kind passed here goes unused.
    for (bool value : row.example) example.cells.push_back(Cell(value ? 1 : 0, {}));
    // The example goes in before its cube: the proof's confirmation step expects cube k, counted
    // from 0, at table row 2k + 1.
    table.rows.push_back(std::move(example));
    const auto free =
        static_cast<std::size_t>(std::count(row.values.begin(), row.values.end(), kFree));
    TableRow all;
    // With 12 free inputs the cube is run in full, 2^12 = 4096 rows; with 13 it is sampled.
    const bool drawn = free > kExpandedFree;
    for (std::int8_t value : row.values) {
      all.cells.push_back(Cell(value, drawn ? TableCell::Kind::kRandom : TableCell::Kind::kEvery));
    }
    // Only drawn cubes use up a seed: if the first and third of three are drawn, starting from 7,
    // they get 7 and 8.
    if (drawn) all.random_rows = sample, all.seed = seed++;
    table.rows.push_back(std::move(all));
  }
  return table;
}

}  // namespace gatesim::prove
