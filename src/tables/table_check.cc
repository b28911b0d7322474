/*
 * Turns a table's rows into input vectors for a run and judges the output lines that come back.
 * Both directions look names up once, in a constructor, and then handle each row by stored
 * positions alone. The checker fills a verdict whose row the caller has set beforehand, first
 * against the table's output columns and then, when there is one, against the reference's line.
 * The remaining functions only turn rows and verdicts into text. A checker keeps its split values
 * in mutable buffers, so even its const check must not run on two threads at once.
 */
#include "tables/table_check.h"

#include <algorithm>
#include <map>

#include "io/quoting.h"

namespace gatesim {
namespace {

// Where each name stands in a list: every position, in order.
std::map<std::string_view, std::vector<std::size_t>> Positions(const NameList& names) {
  // The keys are views of the names, not copies, so the map must not outlive the list.
  std::map<std::string_view, std::vector<std::size_t>> positions;
  // Positions are added in rising order, which is why front() gives a name's first place.
  for (std::size_t i = 0; i < names.size(); ++i) positions[names[i]].push_back(i);
  return positions;
}

// An output line's values, "1-10" -> 1, -1, 1, 0; false when it is not one.
bool SplitOutputLine(std::string_view line, std::vector<int>& values) {
  values.clear();
  for (std::size_t i = 0; i < line.size(); ++i) {
    // The minus sign is tested together with the 1 behind it, and both are consumed; otherwise
    // that 1 would count as a value of its own. A minus sign before anything else rejects the
    // line.
    if (line[i] == '-' && i + 1 < line.size() && line[i + 1] == '1') {
      values.push_back(-1);
      ++i;
    } else if (line[i] == '0' || line[i] == '1') {
      values.push_back(line[i] - '0');
    } else {
      return false;
    }
  }
  return true;
}

// What a run gave: -1 for an undefined bit; a bus shows an undefined bit
// as u.
std::string ShowGot(const ColumnValue& got, std::size_t width) {
  if (got.undefined) return "-1";
  const std::uint64_t all = width >= 64 ? ~0ULL : (1ULL << width) - 1;
  if (got.known == all) return ShowValue(got, width);
  std::string bits;
  // Goes from the highest bit down; testing before the decrement ends the loop at 0 without the
  // unsigned index wrapping. Width 3 with known 101 and value 100 shows as 1u0.
  for (std::size_t i = width; i-- > 0;) {
    bits += (got.known >> i & 1) == 0 ? 'u' : (got.value >> i & 1) != 0 ? '1' : '0';
  }
  return bits;
}

}  // namespace

std::string ShowName(const std::string& name) {
  if (name.empty() || name.find_first_of(" \t=") != std::string::npos) return QuoteName(name);
  return EscapeText(name);
}

RowVectors::RowVectors(const TestTable& table, const NameList& inputs) : width_(inputs.size()) {
  const auto positions = Positions(inputs);
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    const TableColumn& column = table.columns[i];
    if (column.output) continue;
    const std::size_t width = column.bits.size();
    for (std::size_t b = 0; b < width; ++b) {
      auto found = positions.find(column.bits[b]);
      // A column lists its highest bit first, so in a four-bit column entry 0 has shift 3. A bit
      // whose name is not among the inputs is dropped.
      if (found != positions.end()) bits_.push_back({i, width - 1 - b, found->second});
    }
  }
}

void RowVectors::Append(const ConcreteRow& row, std::string& vectors) const {
  // The text may already hold earlier rows, so positions are counted from where this row begins.
  const std::size_t start = vectors.size();
  // Starting from x covers the inputs that no column sets; the loop overwrites just the positions
  // it has bits for.
  vectors.append(width_, 'x');
  for (const BitPlaces& bit : bits_) {
    const ColumnValue& value = row.values[bit.column];
    char c = 'x';
    if (!value.undefined && (value.known >> bit.shift & 1) != 0) {
      c = (value.value >> bit.shift & 1) != 0 ? '1' : '0';
    }
    for (std::size_t position : bit.positions) vectors[start + position] = c;
  }
}

std::optional<TablePlace> BuildTableVectors(const TestTable& table, const NameList& inputs,
                                            std::string& vectors) {
  vectors.clear();
  const RowVectors rows(table, inputs);
  return ForEachRow(table, [&](const ConcreteRow& row) {
    // Rows count from 1. Putting the separator before each row but the first leaves none after the
    // last.
    if (row.number > 1) vectors += '\n';
    rows.Append(row, vectors);
    return true;
  });
}

RowChecker::RowChecker(const TestTable& table, const NameList& outputs,
                       const NameList* reference_outputs)
    : table_(table), output_count_(outputs.size()), places_(table.columns.size()) {
  const auto positions = Positions(outputs);
  // Per output column and bit: the first place of its value in a line.
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (!table.columns[i].output) continue;
    for (const std::string& bit : table.columns[i].bits) {
      // The name must be in the output list, as at() throws otherwise. Input columns keep an empty
      // list here, which is how CheckColumns knows to skip them.
      places_[i].push_back(positions.at(bit).front());
    }
  }
  if (reference_outputs == nullptr) return;
  has_reference_ = true;
  reference_count_ = reference_outputs->size();
  for (const auto& [name, places] : Positions(*reference_outputs)) {
    // The name is copied because the map and its views are gone after the constructor. A reference
    // output that the network lacks makes at() throw.
    shared_.push_back({std::string(name), places.front(), positions.at(name).front()});
  }
  // The map yields names in alphabetical order; sorting brings back the reference's own order, in
  // which differences are then reported.
  std::sort(shared_.begin(), shared_.end(),
            [](const Shared& a, const Shared& b) { return a.in_reference < b.in_reference; });
}

// Indexes the values without a range check, so Check calls it only once the line is known to hold
// one value per output.
void RowChecker::CheckColumns(const std::vector<int>& values, RowVerdict& verdict) const {
  const ConcreteRow& row = *verdict.row;
  for (std::size_t i = 0; i < places_.size(); ++i) {
    if (places_[i].empty()) continue;
    const ColumnValue& expected = row.values[i];
    ColumnValue got;
    bool all_undefined = true;
    const std::size_t width = places_[i].size();
    for (std::size_t b = 0; b < width; ++b) {
      const int v = values[places_[i][b]];
      const std::uint64_t bit = 1ULL << (width - 1 - b);
      all_undefined = all_undefined && v < 0;
      if (v >= 0) got.known |= bit;
      if (v == 1) got.value |= bit;
    }
    // Only a single bit is marked undefined as a whole. A wider column with nothing defined keeps
    // known 0, and ShowGot writes it as a row of u.
    got.undefined = width == 1 && all_undefined;
    // Bits the row leaves x are masked out. Expected 1x0 is value 4 and known 5: a got of 110
    // (value 6, known 7) matches, as 6 & 5 is 4, while 1, 1, -1 has known 6 and fails, because the
    // last bit must be defined.
    const bool matches =
        expected.undefined ? all_undefined
                           : (got.known & expected.known) == expected.known &&
                                 (got.value & expected.known) == (expected.value & expected.known);
    if (!matches) verdict.mismatches.push_back({i, expected, got});
  }
}

void RowChecker::Check(std::string_view line, std::string_view reference_line,
                       RowVerdict& verdict) const {
  std::vector<int>& values = values_;
  std::vector<int>& reference_values = reference_values_;
  // The verdict may be reused from the row before, so its lists are emptied before the first
  // return.
  verdict.mismatches.clear();
  verdict.against_reference.clear();
  verdict.has_line = SplitOutputLine(line, values) && values.size() == output_count_;
  if (!verdict.has_line) return;
  CheckColumns(values, verdict);
  if (!has_reference_) return;
  if (!SplitOutputLine(reference_line, reference_values) ||
      reference_values.size() != reference_count_) {
    return;
  }
  for (const Shared& output : shared_) {
    const int expected = reference_values[output.in_reference];
    const int got = values[output.in_network];
    // Compared exactly, unlike a table's x: a reference value of -1 against 0 or 1 is a difference
    // too.
    if (expected != got) verdict.against_reference.push_back({output.name, expected, got});
  }
}

std::string ShowInputs(const TestTable& table, const ConcreteRow& row) {
  std::string shown;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (table.columns[i].output) continue;
    const ColumnValue& value = row.values[i];
    const std::size_t width = table.columns[i].bits.size();
    // A column without a label has no name of its own, so each bit is shown under its own name,
    // cut out of the value with the highest bit first.
    if (table.columns[i].label.empty()) {
      for (std::size_t b = 0; b < width; ++b) {
        ColumnValue bit{value.value >> (width - 1 - b) & 1, value.known >> (width - 1 - b) & 1,
                        value.undefined};
        shown += (shown.empty() ? "" : " ") + ShowName(table.columns[i].bits[b]) + "=" +
                 ShowValue(bit, 1);
      }
      continue;
    }
    // A closing parenthesis at the end is taken as the sign that the decimal number was added, as
    // in 1000 (8); such a bus is then shown as 8.
    std::string text = ShowValue(value, width);
    // A known bus reads best as its number alone.
    if (width > 1 && !value.undefined && text.back() == ')') text = std::to_string(value.value);
    shown += (shown.empty() ? "" : " ") + ShowName(table.columns[i].label) + "=" + text;
  }
  return shown;
}

// Column mismatches come first, then those against the reference, so an output that is wrong in
// both ways can appear twice.
std::vector<MismatchText> MismatchTexts(const TestTable& table, const RowVerdict& verdict) {
  std::vector<MismatchText> texts;
  for (const ColumnMismatch& mismatch : verdict.mismatches) {
    const std::size_t width = table.columns[mismatch.column].bits.size();
    texts.push_back({table.columns[mismatch.column].label, ShowValue(mismatch.expected, width),
                     ShowGot(mismatch.got, width), false});
  }
  for (const NameMismatch& mismatch : verdict.against_reference) {
    texts.push_back(
        {mismatch.name, std::to_string(mismatch.expected), std::to_string(mismatch.got), true});
  }
  return texts;
}

std::vector<std::string> DescribeVerdict(const std::string& table_name, const TestTable& table,
                                         const RowVerdict& verdict) {
  std::vector<std::string> lines;
  const ConcreteRow& row = *verdict.row;
  const std::string where = table_name + (row.line == 0 ? "" : ":" + std::to_string(row.line)) +
                            ": row " + std::to_string(row.number) + " (" + ShowInputs(table, row) +
                            "): ";
  // Without a line there is nothing to compare, so this one message is the whole answer. A row
  // that passed gives an empty list.
  if (!verdict.has_line) {
    lines.push_back(where + "the run wrote no output line for it");
    return lines;
  }
  for (const MismatchText& text : MismatchTexts(table, verdict)) {
    lines.push_back(where + "output " + QuoteName(text.output) + " expected " + text.expected +
                    (text.from_reference ? " (the reference)" : "") + ", got " + text.got);
  }
  return lines;
}

}  // namespace gatesim
