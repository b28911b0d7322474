/*
 * Reads a table's text against a network's names and fills a TestTable, or returns the first
 * problem with its place. TableReader finds the header line, turns each token into a column of one
 * or more network bits and decides whether it is an input or an output. Only then can the rows be
 * read, since their cells are read against those columns. The rows are checked and counted here
 * but not stored: the table keeps its text and the offset where the rows start, for later walks.
 */
#include "tables/test_table.h"

#include <algorithm>
#include <map>
#include <set>

#include "io/line_cursor.h"
#include "io/quoting.h"
#include "io/whole_number.h"
#include "tables/name_suggestions.h"
#include "tables/row_reader.h"

namespace gatesim {
namespace {

// Which lists each name of the network is in.
struct NameRoles {
  NameRoles(const NameList& inputs, const NameList& outputs,
            const std::vector<std::string>& driven) {
    for (std::string_view name : inputs) roles[std::string(name)].input = true;
    for (std::string_view name : outputs) roles[std::string(name)].output = true;
    // The views point at the map's own keys, which stay in place as long as the map lives. A copy
    // of this struct would still point into the original.
    for (const auto& [name, role] : roles) all.push_back(name);
    for (const std::string& name : driven) {
      // Driven names in neither list are skipped, so they never turn up as suggestions.
      if (auto found = roles.find(name); found != roles.end()) found->second.driven = true;
    }
  }
  struct Role {
    bool input = false;
    bool output = false;
    bool driven = false;  // by a gate
  };
  const Role* Find(std::string_view name) const {
    auto found = roles.find(name);
    return found == roles.end() ? nullptr : &found->second;
  }
  // The transparent comparison lets Find look up a string_view without building a string.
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
  // For ='sum'[4] this sets marked, takes the name sum and leaves [4], which gives width 4.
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
    std::uint64_t width = 0;
    if (text.size() < 3 || text.size() > 5 || text.front() != '[' || text.back() != ']' ||
        !ParseWholeNumber(text.substr(1, text.size() - 2), width) || width == 0 || width > 64) {
      return "after a quoted name only a bus width [1] to [64] may follow";
    }
    header.width = width;
    return std::nullopt;
  }
  if (text.empty()) return "'=' marks an output column and needs a name after it";
  // A bare name keeps its brackets, because only the network's names can tell whether a[4] is one
  // name or a bus.
  header.name = std::string(text);
  return std::nullopt;
}

// The bits of the bus `base[width]`: base[i] where the network has it,
// else base followed by i.
std::vector<std::string> BusBits(const std::string& base, std::size_t width,
                                 const NameRoles& names) {
  std::vector<std::string> bits;
  // Most significant bit first. Each bit picks its spelling alone: a with width 2 gives a[1] if
  // the network has it, else a1, then the same for 0. A name that does not exist is left for
  // Classify to report.
  for (std::size_t i = width; i-- > 0;) {
    std::string indexed = base + "[" + std::to_string(i) + "]";
    bits.push_back(names.Find(indexed) ? indexed : base + std::to_string(i));
  }
  return bits;
}

class TableReader {
 public:
  TableReader(const NameList& inputs, const NameList& outputs,
              const std::vector<std::string>& driven, TestTable& table)
      : names_(inputs, outputs, driven), table_(table) {}

  std::optional<TablePlace> Read(std::string_view text) {
    // Editors that save with a byte order mark hide it; it names nothing.
    if (text.starts_with("\xef\xbb\xbf")) text.remove_prefix(3);
    std::size_t line_number = 0;
    std::vector<TableToken> tokens;
    LineCursor lines(text);
    // Blank lines give no tokens and are passed over. The tokens are tested before Next is called,
    // so the line after the header is still unread when rest() is taken.
    for (std::string_view line; tokens.empty() && lines.Next(line);) {
      line_number = lines.number();
      if (auto problem = SplitTableLine(line, line_number, tokens)) return problem;
    }
    if (tokens.empty()) {
      // Empty text leaves line_number at 0, but places count from 1.
      return TablePlace{std::max<std::size_t>(line_number, 1), 1,
                        "the table has no header (a line naming its columns)"};
    }
    if (auto problem = ReadHeader(tokens, line_number)) return problem;
    return ReadRows(lines.rest(), line_number + 1);
  }

 private:
  // Every row read once, to find its faults now and count the rows it
  // stands for; the text is kept for the walks.
  std::optional<TablePlace> ReadRows(std::string_view text, std::size_t first_line) {
    TableRow row;
    std::uint64_t rows = 0;
    bool any = false;
    // Returns true each time, so that the reading goes on to the last row and a fault anywhere is
    // found. A row with 3 repeated bits adds 8.
    auto count = [&](const TableRow& read) {
      any = true;
      rows += 1ULL << RepeatBits(table_.columns, read);
      return true;
    };
    if (auto problem = ReadTableRows(table_.columns, text, first_line, row, count)) {
      return problem;
    }
    if (!any) {
      const std::size_t lines = static_cast<std::size_t>(
          std::count(text.begin(), text.end(), '\n') + (text.ends_with('\n') ? 0 : 1));
      return TablePlace{first_line + (text.empty() ? 0 : lines), 1, "the table has no rows"};
    }
    // `text` must be a view into table_.text for this subtraction to hold. An offset, unlike a
    // view, stays right when the table is copied or moved.
    table_.row_text_start = static_cast<std::size_t>(text.data() - table_.text.data());
    table_.row_text_line = first_line;
    table_.row_text_rows = rows;
    return std::nullopt;
  }

  std::optional<TablePlace> ReadHeader(const std::vector<TableToken>& tokens, std::size_t line) {
    // Gathered in a pass of its own, because a bare name may stand before its "=" column and
    // Classify needs to know of both.
    std::set<std::string> marked;  // names given an output column by "="
    for (const TableToken& token : tokens) {
      HeaderName header;
      if (auto problem = SplitHeaderName(token.text, header)) {
        return TablePlace{line, token.column, *problem};
      }
      if (header.marked) marked.insert(header.name);
    }
    // The key includes the direction, so a name may have one input and one output column. Keys are
    // single bits, so a bus that overlaps another column is found too.
    std::map<std::pair<std::string, bool>, std::size_t> taken;  // (bit, output) -> column
    for (const TableToken& token : tokens) {
      HeaderName header;
      // The result can be ignored: the first pass has already returned any problem in these
      // tokens.
      SplitHeaderName(token.text, header);
      TableColumn column;
      column.header_column = token.column;
      column.label = header.name;
      // A quoted name with a width is always a bus. A bare name the network has as written stays
      // one bit, even if it looks like a bus; otherwise IsBus is tried, and on success it has
      // filled the column itself, hence the empty branch.
      if (header.quoted && header.width > 0) {
        column.bits = BusBits(header.name, header.width, names_);
      } else if (!header.quoted && !names_.Find(header.name) && IsBus(header.name, column)) {
      } else {
        column.bits = {header.name};
      }
      // Must come before the duplicate check, which uses the column.output set here.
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
    // The last bracket counts, so m[2][4] is the bus m[2] with 4 bits.
    const std::size_t open = text.rfind('[');
    if (open == std::string::npos || open == 0 || text.back() != ']') return false;
    std::uint64_t width = 0;
    // Two digits at most: a longer number is part of a name ("x[007]").
    const std::string_view digits = std::string_view(text).substr(open + 1, text.size() - open - 2);
    if (digits.size() > 2 || !ParseWholeNumber(digits, width) || width == 0 || width > 64) {
      return false;
    }
    // The label loses the width, so expressions and messages see the plain bus name.
    column.label = text.substr(0, open);
    column.bits = BusBits(column.label, width, names_);
    return true;
  }

  std::optional<std::string> Classify(const HeaderName& header, const std::set<std::string>& marked,
                                      TableColumn& column) const {
    bool all_inputs = true, all_outputs = true, all_driven = true;
    // A bus has one direction, so a property holds for the column only if every bit has it.
    for (const std::string& bit : column.bits) {
      const NameRoles::Role* role = names_.Find(bit);
      if (role == nullptr) {
        std::string what = QuoteName(bit) + " is not an input or output name";
        if (column.bits.size() > 1) what = "the bus " + QuoteName(column.label) + ": " + what;
        return what + Nearest(bit, names_);
      }
      all_inputs = all_inputs && role->input;
      all_outputs = all_outputs && role->output;
      all_driven = all_driven && role->driven;
    }
    if (header.marked) {
      if (!all_outputs) {
        return QuoteName(column.label) + " is not an output name ('=' marks output columns)";
      }
      column.output = true;
      return std::nullopt;
    }
    // A gate's output that other gates read is in the input list too, but
    // only a name no gate drives can be set by the table.
    if (all_inputs && all_outputs && marked.count(header.name) == 0) {
      // With every bit driven by a gate, the table could not set the column, so it must be an
      // output. If any bit is free, both readings are possible and the table has to say which it
      // means.
      if (all_driven) {
        column.output = true;
        return std::nullopt;
      }
      return QuoteName(column.label) +
             " is an input name and an output name: write '=" + header.name +
             "' for its output column (and '" + header.name + "' too for its input column)";
    }
    // A name in both lists also gets here when it has a "=" column elsewhere; this bare column is
    // then its input.
    if (all_inputs) return std::nullopt;
    if (all_outputs) {
      column.output = true;
      return std::nullopt;
    }
    // Only a bus can get this far, since a single known bit is in at least one of the lists.
    return "the bus " + QuoteName(column.label) + " mixes input and output names";
  }

  NameRoles names_;
  TestTable& table_;
};

}  // namespace

std::optional<TablePlace> ReadTestTable(std::string text, const NameList& inputs,
                                        const NameList& outputs,
                                        const std::vector<std::string>& driven, TestTable& table) {
  table = TestTable{};
  // Moved into the table before reading, because the reader computes the row offset from
  // table.text.
  table.text = std::move(text);
  std::optional<TablePlace> problem = TableReader(inputs, outputs, driven, table).Read(table.text);
  // A failed read leaves an empty table, not one with some of its columns.
  if (problem) table = TestTable{};
  return problem;
}

}  // namespace gatesim
