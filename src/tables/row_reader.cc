/*
 * Reads the rows of a table's text one line at a time: a line is split into tokens, each token is
 * matched with the column at the same position, and its spelling together with the column's
 * direction decides what kind of cell it becomes. Expressions are parsed here but not evaluated;
 * their names are resolved against the input columns. The first problem ends the walk and travels
 * back up with its line and byte column. One token list and the caller's row are reused for the
 * whole walk, so a visitor finds a row's contents in place only until the next line is read.
 */
#include "tables/row_reader.h"

#include <cctype>
#include <string>

#include "io/line_cursor.h"
#include "io/quoting.h"

namespace gatesim {
namespace {

// A carriage return counts as a blank, so one left at the end of a line does not become part of
// the last token.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A problem's column is counted from the cell's start (0 for the start).
using CellProblem = std::optional<ExpressionProblem>;

// The first input column with the label wins. An output column with that label does not end the
// search, because an input column further on may carry it too; it only changes the message.
std::optional<std::size_t> InputColumn(const std::vector<TableColumn>& columns,
                                       std::string_view name, std::string& problem) {
  std::optional<std::size_t> output;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].label != name) continue;
    if (!columns[i].output) return i;
    output = i;
  }
  problem = output ? QuoteName(name) + " is an output column; an expression reads input columns"
                   : QuoteName(name) + " is not an input column of the table";
  return std::nullopt;
}

CellProblem NoValue(std::string_view text, const TableColumn& column) {
  const std::size_t width = column.bits.size();
  return ExpressionProblem{0, QuoteName(text) + " is no value for " + QuoteName(column.label) +
                                  " (" + std::to_string(width) + (width == 1 ? " bit" : " bits") +
                                  "): write 0, 1, x, -1" + (column.output ? "" : ", *") +
                                  ", binary digits (one per bit), a decimal number, 0x hex or 0b "
                                  "binary"};
}

// A number in decimal, 0x hex or 0b binary that must fit the column.
CellProblem ReadNumber(std::string_view text, const TableColumn& column, TableCell& cell) {
  const std::size_t width = column.bits.size();
  unsigned base = 10;
  std::string_view digits = text;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    digits.remove_prefix(2);
  } else if (text.starts_with("0b") || text.starts_with("0B")) {
    base = 2;
    digits.remove_prefix(2);
  }
  std::uint64_t value = 0;
  bool fits = true;
  for (char c : digits) {
    const int lower = std::tolower(static_cast<unsigned char>(c));
    // 99 is above every base, so a character that is no digit fails the same test as a digit too
    // large for the base, such as the 2 in 0b12.
    unsigned digit = 99;
    if (lower >= '0' && lower <= '9') digit = static_cast<unsigned>(lower - '0');
    if (lower >= 'a' && lower <= 'f') digit = static_cast<unsigned>(lower - 'a' + 10);
    if (digit >= base) return NoValue(text, column);
    // Tested before the multiplication, which could wrap round. The loop goes on after an
    // overflow, so that a wrong character further on is still reported as no value rather than as
    // a number too large.
    if (value > (~0ULL - digit) / base) fits = false;
    value = value * base + digit;
  }
  if (digits.empty())
    return ExpressionProblem{0, QuoteName(text) + " has no digits after its prefix"};
  // Shifting a 64-bit number by 64 is undefined, so the full width gets its mask directly. A width
  // of 4 gives the mask 15: 9 fits, while 16 has a bit outside it.
  const std::uint64_t all = width == 64 ? ~0ULL : (1ULL << width) - 1;
  if (!fits || (value & ~all) != 0) {
    return ExpressionProblem{0, QuoteName(text) + " does not fit " + QuoteName(column.label) +
                                    " (" + std::to_string(width) + (width == 1 ? " bit" : " bits") +
                                    ")"};
  }
  cell.value = value;
  cell.known = all;
  return std::nullopt;
}

// Relies on ReadRow having reset the cell to bits with value and known 0: x returns it untouched,
// and the digit loop shifts into it. Binary digits are tried before numbers, so 10 is the bits 1
// and 0 in a two-bit column but the number ten in a four-bit one.
CellProblem ReadCell(std::string_view text, const std::vector<TableColumn>& columns,
                     const TableColumn& column, TableCell& cell) {
  if (text == "x" || text == "X") return std::nullopt;  // nothing known
  if (text == "-1") {
    cell.kind = TableCell::Kind::kUndefined;
    return std::nullopt;
  }
  if (text == "*") {
    if (column.output) {
      return ExpressionProblem{0,
                               "'*' repeats an input column's values; an output column takes 0, "
                               "1, x, -1, a number or an (expression)"};
    }
    cell.kind = TableCell::Kind::kEvery;
    return std::nullopt;
  }
  if (text.starts_with("(")) {
    if (!column.output) {
      return ExpressionProblem{0,
                               "an (expression) gives an output column's value; an input column "
                               "takes 0, 1, x, -1, * or a number"};
    }
    cell.kind = TableCell::Kind::kExpression;
    auto lookup = [&columns](std::string_view name, std::string& problem) {
      return InputColumn(columns, name, problem);
    };
    // The whole token is handed over, parentheses included, so (a)+1 is an expression too and a
    // problem's offset counts from the cell's start. The lookup is needed only during this call;
    // the parsed steps keep column indices.
    return TableExpression::Parse(text, lookup, cell.expression);
  }
  // As many binary digits as the column has bits, x for a bit not known;
  // 0x is hex even where it could be read as the bits 0 and x.
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  if (!hex && text.size() == column.bits.size() &&
      text.find_first_not_of("01xX") == std::string_view::npos) {
    // The first digit ends up as the highest bit. 1x0 gives value 100 (4) and known 101 (5): an x
    // leaves 0 in both.
    for (char c : text) {
      cell.value = cell.value << 1 | (c == '1' ? 1 : 0);
      cell.known = cell.known << 1 | (c == '0' || c == '1' ? 1 : 0);
    }
    return std::nullopt;
  }
  return ReadNumber(text, column, cell);
}

std::optional<TablePlace> ReadRow(const std::vector<TableColumn>& columns,
                                  const std::vector<TableToken>& tokens, std::size_t line,
                                  std::size_t line_length, TableRow& row) {
  const std::size_t count = columns.size();
  if (tokens.size() != count) {
    // With too many values the place is the first surplus one; with too few it is one past the
    // line's end, where the next would have stood.
    const std::size_t column = tokens.size() > count ? tokens[count].column : line_length + 1;
    return TablePlace{line, column,
                      "the row has " + std::to_string(tokens.size()) + " value" +
                          (tokens.size() == 1 ? "" : "s") + " for " + std::to_string(count) +
                          " column" + (count == 1 ? "" : "s")};
  }
  row.line = line;
  row.cells.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    TableCell& cell = row.cells[i];
    // The row still holds the cells of the line before, so kind, value and known must be reset
    // here. An old expression may stay behind; the kind tells whether it counts.
    cell.kind = TableCell::Kind::kBits;
    cell.value = cell.known = 0;
    cell.column = tokens[i].column;
    if (auto problem = ReadCell(tokens[i].text, columns, columns[i], cell)) {
      // The cell's column counts from 1 and the offset from 0, so offset 3 in a cell at column 5
      // is column 8.
      return TablePlace{line, cell.column + problem->offset, problem->message};
    }
  }
  // Needs all cells read, since the limit is on their sum. Exceeding it takes at least one `*`
  // cell, so tokens[0] exists.
  const std::size_t repeat_bits = RepeatBits(columns, row);
  if (repeat_bits > kMaxRepeatBits) {
    return TablePlace{line, tokens[0].column,
                      "the row repeats over " + std::to_string(repeat_bits) +
                          " input bits; at most " + std::to_string(kMaxRepeatBits) +
                          " are allowed (2^" + std::to_string(kMaxRepeatBits) + " rows)"};
  }
  return std::nullopt;
}

}  // namespace

std::optional<TablePlace> SplitTableLine(std::string_view line, std::size_t line_number,
                                         std::vector<TableToken>& tokens) {
  tokens.clear();
  std::size_t pos = 0;
  while (true) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    // Only looked at where a token would start: `1 a#b #c` gives the tokens 1 and a#b.
    if (pos >= line.size() || line[pos] == '#') return std::nullopt;
    const std::size_t start = pos;
    std::size_t depth = 0;
    std::size_t opened = 0;
    bool quoted = false;
    // A blank ends the token only outside quotes and parentheses. Parentheses inside quotes are
    // not counted, and a ')' with nothing open is an ordinary character left for the cell's reader
    // to judge.
    while (pos < line.size() && (quoted || depth > 0 || !IsBlank(line[pos]))) {
      const char c = line[pos];
      if (c == '\'') {
        quoted = !quoted;
        if (quoted) opened = pos;
      } else if (!quoted && c == '(') {
        if (depth++ == 0) opened = pos;
      } else if (!quoted && c == ')' && depth > 0) {
        --depth;
      }
      ++pos;
    }
    if (quoted) return TablePlace{line_number, opened + 1, "this quote is not closed"};
    if (depth > 0) return TablePlace{line_number, opened + 1, "this '(' is not closed"};
    // The token is a view into the line with its quotes and parentheses kept, so it must not
    // outlive the line's text.
    tokens.push_back({line.substr(start, pos - start), start + 1});
  }
}

std::size_t RepeatBits(const std::vector<TableColumn>& columns, const TableRow& row) {
  std::size_t bits = 0;
  for (std::size_t i = 0; i < row.cells.size(); ++i) {
    // Widths add up because the repeats multiply: `*` in a three-bit and a one-bit column gives 4
    // bits, which is 16 rows.
    if (row.cells[i].kind == TableCell::Kind::kEvery) bits += columns[i].bits.size();
  }
  return bits;
}

std::optional<TablePlace> ReadTableRows(const std::vector<TableColumn>& columns,
                                        std::string_view text, std::size_t first_line,
                                        TableRow& row,
                                        const std::function<bool(const TableRow&)>& visit) {
  std::vector<TableToken> tokens;
  LineCursor lines(text);
  for (std::string_view line; lines.Next(line);) {
    const std::size_t line_number = first_line + lines.number() - 1;
    if (auto problem = SplitTableLine(line, line_number, tokens)) return problem;
    if (tokens.empty()) continue;
    if (auto problem = ReadRow(columns, tokens, line_number, line.size(), row)) return problem;
    // A visitor that stops early gets the same empty result as a walk to the end, and the lines
    // behind are not checked.
    if (!visit(row)) break;
  }
  return std::nullopt;
}

}  // namespace gatesim
