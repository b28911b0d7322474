#include "tables/test_table.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "io/quoting.h"
#include "tables/name_suggestions.h"

namespace gatesim {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

struct Token {
  std::string_view text;
  std::size_t column;  // from 1
};

// Splits a line into blank-separated tokens up to a `#` that starts one.
// A token may hold blanks inside single quotes or parentheses; an
// unclosed one is an error at its opening.
std::optional<TablePlace> SplitLine(std::string_view line, std::size_t line_number,
                                    std::vector<Token>& tokens) {
  tokens.clear();
  std::size_t pos = 0;
  while (true) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos >= line.size() || line[pos] == '#') return std::nullopt;
    const std::size_t start = pos;
    int depth = 0;
    std::size_t opened = 0;
    bool quoted = false;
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
    tokens.push_back({line.substr(start, pos - start), start + 1});
  }
}

// Which lists each name of the network is in.
struct NameRoles {
  NameRoles(const NameList& inputs, const NameList& outputs) {
    for (std::string_view name : inputs) roles[std::string(name)].input = true;
    for (std::string_view name : outputs) roles[std::string(name)].output = true;
    for (const auto& [name, role] : roles) all.push_back(name);
  }
  struct Role {
    bool input = false;
    bool output = false;
  };
  const Role* Find(std::string_view name) const {
    auto found = roles.find(name);
    return found == roles.end() ? nullptr : &found->second;
  }
  std::map<std::string, Role, std::less<>> roles;
  std::vector<std::string_view> all;
};

std::string Nearest(std::string_view name, const NameRoles& names) {
  std::vector<std::string> nearest = NearestNames(name, names.all);
  if (nearest.empty()) return "; the network has no input or output names";
  std::string text = "; nearest: ";
  for (std::size_t i = 0; i < nearest.size(); ++i) {
    text += (i == 0 ? "" : ", ") + QuoteName(nearest[i]);
  }
  return text;
}

// A header token: [=] (NAME | 'NAME') [[WIDTH]].
struct HeaderName {
  bool marked = false;  // "=": an output column
  std::string name;
  bool quoted = false;
  std::size_t width = 0;  // 0: no [WIDTH] after a quoted name
};

std::optional<std::string> SplitHeaderName(std::string_view text, HeaderName& header) {
  if (text.starts_with("=")) {
    header.marked = true;
    text.remove_prefix(1);
  }
  if (text.starts_with("'")) {
    const std::size_t close = text.find('\'', 1);
    header.quoted = true;
    header.name = std::string(text.substr(1, close - 1));
    text.remove_prefix(close + 1);
    if (text.empty()) return std::nullopt;
    std::size_t width = 0;
    if (text.size() < 3 || text.front() != '[' || text.back() != ']' ||
        text.substr(1, text.size() - 2).find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 5 ||
        (width = std::stoul(std::string(text.substr(1, text.size() - 2)))) == 0 || width > 64) {
      return "after a quoted name only a bus width [1] to [64] may follow";
    }
    header.width = width;
    return std::nullopt;
  }
  if (text.empty()) return "'=' marks an output column and needs a name after it";
  header.name = std::string(text);
  return std::nullopt;
}

// The bits of the bus `base[width]`: base[i] where the network has it,
// else base followed by i.
std::vector<std::string> BusBits(const std::string& base, std::size_t width,
                                 const NameRoles& names) {
  std::vector<std::string> bits;
  for (std::size_t i = width; i-- > 0;) {
    std::string indexed = base + "[" + std::to_string(i) + "]";
    bits.push_back(names.Find(indexed) ? indexed : base + std::to_string(i));
  }
  return bits;
}

class TableReader {
 public:
  TableReader(const NameList& inputs, const NameList& outputs, TestTable& table)
      : names_(inputs, outputs), table_(table) {}

  std::optional<TablePlace> Read(std::string_view text) {
    // Editors that save with a byte order mark hide it; it names nothing.
    if (text.starts_with("\xef\xbb\xbf")) text.remove_prefix(3);
    std::size_t line_number = 0;
    bool header_read = false;
    std::vector<Token> tokens;
    while (!text.empty()) {
      ++line_number;
      const std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      if (auto problem = SplitLine(line, line_number, tokens)) return problem;
      if (tokens.empty()) continue;
      if (!header_read) {
        header_read = true;
        if (auto problem = ReadHeader(tokens, line_number)) return problem;
      } else if (auto problem = ReadRow(tokens, line_number, line.size())) {
        return problem;
      }
    }
    if (!header_read) {
      return TablePlace{std::max<std::size_t>(line_number, 1), 1,
                        "the table has no header (a line naming its columns)"};
    }
    if (table_.rows.empty()) {
      return TablePlace{line_number + (text.empty() ? 1 : 0), 1, "the table has no rows"};
    }
    return std::nullopt;
  }

 private:
  std::optional<TablePlace> ReadHeader(const std::vector<Token>& tokens, std::size_t line) {
    std::set<std::string> marked;  // names given an output column by "="
    for (const Token& token : tokens) {
      HeaderName header;
      if (auto problem = SplitHeaderName(token.text, header)) {
        return TablePlace{line, token.column, *problem};
      }
      if (header.marked) marked.insert(header.name);
    }
    std::map<std::pair<std::string, bool>, std::size_t> taken;  // (bit, output) -> column
    for (const Token& token : tokens) {
      HeaderName header;
      SplitHeaderName(token.text, header);
      TableColumn column;
      column.header_column = token.column;
      column.label = header.name;
      if (header.quoted && header.width > 0) {
        column.bits = BusBits(header.name, header.width, names_);
      } else if (!header.quoted && !names_.Find(header.name) && IsBus(header.name, column)) {
      } else {
        column.bits = {header.name};
      }
      if (auto problem = Classify(header, marked, column)) {
        return TablePlace{line, token.column, *problem};
      }
      for (const std::string& bit : column.bits) {
        auto [where, fresh] = taken.emplace(std::make_pair(bit, column.output), token.column);
        if (!fresh) {
          return TablePlace{line, token.column,
                            QuoteName(bit) + " already has its " +
                                (column.output ? "output" : "input") + " column at column " +
                                std::to_string(where->second)};
        }
      }
      table_.columns.push_back(std::move(column));
    }
    return std::nullopt;
  }

  // NAME[WIDTH] written bare, for a name the network does not have itself.
  bool IsBus(const std::string& text, TableColumn& column) const {
    const std::size_t open = text.rfind('[');
    if (open == std::string::npos || open == 0 || text.back() != ']') return false;
    const std::string digits = text.substr(open + 1, text.size() - open - 2);
    if (digits.empty() || digits.size() > 2 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    const std::size_t width = std::stoul(digits);
    if (width == 0 || width > 64) return false;
    column.label = text.substr(0, open);
    column.bits = BusBits(column.label, width, names_);
    return true;
  }

  std::optional<std::string> Classify(const HeaderName& header, const std::set<std::string>& marked,
                                      TableColumn& column) const {
    bool all_inputs = true, all_outputs = true;
    for (const std::string& bit : column.bits) {
      const NameRoles::Role* role = names_.Find(bit);
      if (role == nullptr) {
        std::string what = QuoteName(bit) + " is not an input or output name";
        if (column.bits.size() > 1) what = "the bus " + QuoteName(column.label) + ": " + what;
        return what + Nearest(bit, names_);
      }
      all_inputs = all_inputs && role->input;
      all_outputs = all_outputs && role->output;
    }
    if (header.marked) {
      if (!all_outputs) {
        return QuoteName(column.label) + " is not an output name ('=' marks output columns)";
      }
      column.output = true;
      return std::nullopt;
    }
    if (all_inputs && all_outputs && marked.count(header.name) == 0) {
      return QuoteName(column.label) +
             " is an input name and an output name: write '=" + header.name +
             "' for its output column (and '" + header.name + "' too for its input column)";
    }
    if (all_inputs) return std::nullopt;
    if (all_outputs) {
      column.output = true;
      return std::nullopt;
    }
    return "the bus " + QuoteName(column.label) + " mixes input and output names";
  }

  std::optional<TablePlace> ReadRow(const std::vector<Token>& tokens, std::size_t line,
                                    std::size_t line_length) {
    const std::size_t count = table_.columns.size();
    if (tokens.size() != count) {
      const std::size_t column = tokens.size() > count ? tokens[count].column : line_length + 1;
      return TablePlace{line, column,
                        "the row has " + std::to_string(tokens.size()) + " value" +
                            (tokens.size() == 1 ? "" : "s") + " for " + std::to_string(count) +
                            " column" + (count == 1 ? "" : "s")};
    }
    TableRow row;
    row.line = line;
    std::size_t repeat_bits = 0;
    for (std::size_t i = 0; i < count; ++i) {
      TableCell cell;
      cell.column = tokens[i].column;
      if (auto problem = ReadCell(tokens[i].text, table_.columns[i], cell)) {
        return TablePlace{line, cell.column + problem->column, problem->message};
      }
      if (cell.kind == TableCell::Kind::kEvery) repeat_bits += table_.columns[i].bits.size();
      row.cells.push_back(std::move(cell));
    }
    if (repeat_bits > kMaxRepeatBits) {
      return TablePlace{line, tokens[0].column,
                        "the row repeats over " + std::to_string(repeat_bits) +
                            " input bits; at most " + std::to_string(kMaxRepeatBits) +
                            " are allowed (2^" + std::to_string(kMaxRepeatBits) + " rows)"};
    }
    table_.rows.push_back(std::move(row));
    return std::nullopt;
  }

  // A problem's column is counted from the cell's start (0 for the start).
  std::optional<TablePlace> ReadCell(std::string_view text, const TableColumn& column,
                                     TableCell& cell) const {
    const std::size_t width = column.bits.size();
    const std::string bits = std::to_string(width) + (width == 1 ? " bit" : " bits");
    if (text == "x" || text == "X") return std::nullopt;  // nothing known
    if (text == "-1") {
      cell.kind = TableCell::Kind::kUndefined;
      return std::nullopt;
    }
    if (text == "*") {
      if (column.output) {
        return TablePlace{0, 0,
                          "'*' repeats an input column's values; an output column takes 0, 1, x, "
                          "-1, a number or an (expression)"};
      }
      cell.kind = TableCell::Kind::kEvery;
      return std::nullopt;
    }
    if (text.starts_with("(")) {
      if (!column.output) {
        return TablePlace{0, 0,
                          "an (expression) gives an output column's value; an input column takes "
                          "0, 1, x, -1, * or a number"};
      }
      cell.kind = TableCell::Kind::kExpression;
      auto lookup = [this](std::string_view name, std::string& problem) {
        return InputColumn(name, problem);
      };
      if (auto problem = TableExpression::Parse(text, lookup, cell.expression)) {
        return TablePlace{0, problem->offset, problem->message};
      }
      return std::nullopt;
    }
    const std::uint64_t all = width == 64 ? ~0ULL : (1ULL << width) - 1;
    // As many binary digits as the column has bits, x for a bit not known.
    if (text.size() == width && text.find_first_not_of("01xX") == std::string_view::npos) {
      for (char c : text) {
        cell.value = cell.value << 1 | (c == '1' ? 1 : 0);
        cell.known = cell.known << 1 | (c == '0' || c == '1' ? 1 : 0);
      }
      return std::nullopt;
    }
    unsigned base = 10;
    std::string_view digits = text;
    if (text.starts_with("0x") || text.starts_with("0X")) {
      base = 16;
      digits.remove_prefix(2);
    } else if (text.starts_with("0b") || text.starts_with("0B")) {
      base = 2;
      digits.remove_prefix(2);
    }
    const std::string shown = QuoteName(text);
    std::uint64_t value = 0;
    bool fits = true;
    for (char c : digits) {
      const int lower = std::tolower(static_cast<unsigned char>(c));
      unsigned digit = 99;
      if (lower >= '0' && lower <= '9') digit = static_cast<unsigned>(lower - '0');
      if (lower >= 'a' && lower <= 'f') digit = static_cast<unsigned>(lower - 'a' + 10);
      if (digit >= base) {
        return TablePlace{0, 0,
                          shown + " is no value for " + QuoteName(column.label) + " (" + bits +
                              "): write 0, 1, x, -1" + (column.output ? "" : ", *") +
                              ", binary digits (one per bit), a decimal number, 0x hex or 0b "
                              "binary"};
      }
      if (value > (~0ULL - digit) / base) fits = false;
      value = value * base + digit;
    }
    if (digits.empty()) {
      return TablePlace{0, 0, shown + " has no digits after its prefix"};
    }
    if (!fits || (value & ~all) != 0) {
      return TablePlace{0, 0,
                        shown + " does not fit " + QuoteName(column.label) + " (" + bits + ")"};
    }
    cell.value = value;
    cell.known = all;
    return std::nullopt;
  }

  std::optional<std::size_t> InputColumn(std::string_view name, std::string& problem) const {
    std::optional<std::size_t> output;
    for (std::size_t i = 0; i < table_.columns.size(); ++i) {
      if (table_.columns[i].label != name) continue;
      if (!table_.columns[i].output) return i;
      output = i;
    }
    problem = output ? QuoteName(name) + " is an output column; an expression reads input columns"
                     : QuoteName(name) + " is not an input column of the table";
    return std::nullopt;
  }

  NameRoles names_;
  TestTable& table_;
};

}  // namespace

std::optional<TablePlace> ReadTestTable(std::string_view text, const NameList& inputs,
                                        const NameList& outputs, TestTable& table) {
  table = TestTable{};
  std::optional<TablePlace> problem = TableReader(inputs, outputs, table).Read(text);
  if (problem) table = TestTable{};
  return problem;
}

}  // namespace gatesim
