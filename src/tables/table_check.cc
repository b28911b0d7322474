#include "tables/table_check.h"

#include <algorithm>
#include <map>

#include "io/quoting.h"
#include "io/text_input.h"

namespace gatesim {
namespace {

// Where each name stands in a list: every position, in order.
std::map<std::string_view, std::vector<std::size_t>> Positions(const NameList& names) {
  std::map<std::string_view, std::vector<std::size_t>> positions;
  for (std::size_t i = 0; i < names.size(); ++i) positions[names[i]].push_back(i);
  return positions;
}

// An output line's values, "1-10" -> 1, -1, 1, 0; false when it is not one.
bool SplitOutputLine(const std::string& line, std::vector<int>& values) {
  values.clear();
  for (std::size_t i = 0; i < line.size(); ++i) {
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

bool ReadLine(TextInput& in, std::string& line) {
  line.clear();
  int c = in.Get();
  if (c == kEndOfFile) return false;
  while (c != kEndOfFile && c != '\n') {
    line.push_back(static_cast<char>(c));
    c = in.Get();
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
  for (std::size_t i = width; i-- > 0;) {
    bits += (got.known >> i & 1) == 0 ? 'u' : (got.value >> i & 1) != 0 ? '1' : '0';
  }
  return bits;
}

// A name as "NAME=VALUE" can show it: quoted when it holds what would make
// the pair read otherwise (a blank, '=') or is empty.
std::string ShowName(const std::string& name) {
  if (name.empty() || name.find_first_of(" \t=") != std::string::npos) return QuoteName(name);
  return EscapeText(name);
}

}  // namespace

std::optional<TablePlace> WriteTableVectors(const TestTable& table, const NameList& inputs,
                                            const std::function<bool(std::string_view)>& write) {
  const auto positions = Positions(inputs);
  // Per input column and bit (most significant first): the positions it sets.
  std::vector<std::vector<const std::vector<std::size_t>*>> sets(table.columns.size());
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (table.columns[i].output) continue;
    for (const std::string& bit : table.columns[i].bits) {
      auto found = positions.find(bit);
      sets[i].push_back(found == positions.end() ? nullptr : &found->second);
    }
  }
  // Handed on in pieces of about kPiece bytes, so that many rows of a wide
  // network never stand in memory at once.
  constexpr std::size_t kPiece = 1 << 20;
  std::string vectors;
  bool written = true;
  const std::string unset(inputs.size(), 'x');
  std::optional<TablePlace> problem = ForEachRow(table, [&](const ConcreteRow& row) {
    if (row.number > 1) vectors += '\n';
    const std::size_t start = vectors.size();
    vectors += unset;
    for (std::size_t i = 0; i < sets.size(); ++i) {
      const ColumnValue& value = row.values[i];
      const std::size_t width = sets[i].size();
      for (std::size_t b = 0; b < width; ++b) {
        if (sets[i][b] == nullptr) continue;
        const std::size_t shift = width - 1 - b;
        char c = 'x';
        if (!value.undefined && (value.known >> shift & 1) != 0) {
          c = (value.value >> shift & 1) != 0 ? '1' : '0';
        }
        for (std::size_t position : *sets[i][b]) vectors[start + position] = c;
      }
    }
    if (vectors.size() >= kPiece) {
      written = write(vectors);
      vectors.clear();
    }
    return written;
  });
  if (!problem && written && !vectors.empty()) write(vectors);
  return problem;
}

std::optional<TablePlace> BuildTableVectors(const TestTable& table, const NameList& inputs,
                                            std::string& vectors) {
  vectors.clear();
  return WriteTableVectors(table, inputs, [&vectors](std::string_view piece) {
    vectors += piece;
    return true;
  });
}

TableCheck CheckTableOutput(const TestTable& table, const NameList& outputs,
                            const std::string& output_lines,
                            const std::function<void(const RowVerdict&)>& verdict,
                            const ReferenceLines* reference) {
  TableCheck check;
  const auto positions = Positions(outputs);
  // Per output of the reference: its place in the reference's lines and in
  // the network's.
  struct Shared {
    std::string_view name;
    std::size_t in_reference;
    std::size_t in_network;
  };
  std::vector<Shared> shared;
  TextInput reference_in;
  std::string reference_line;
  std::vector<int> reference_values;
  if (reference != nullptr) {
    for (const auto& [name, places] : Positions(*reference->names)) {
      shared.push_back({name, places.front(), positions.at(name).front()});
    }
    std::sort(shared.begin(), shared.end(),
              [](const Shared& a, const Shared& b) { return a.in_reference < b.in_reference; });
    reference_in.OpenDescriptor(reference->descriptor, "the reference's output lines");
  }
  // Per output column and bit: the first place of its value in a line.
  std::vector<std::vector<std::size_t>> places(table.columns.size());
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (!table.columns[i].output) continue;
    for (const std::string& bit : table.columns[i].bits) {
      places[i].push_back(positions.at(bit).front());
    }
  }
  TextInput in;
  if (FileStatus error = in.Open(output_lines)) {
    check.error = error;
    return check;
  }
  std::string line;
  std::vector<int> values;
  ForEachRow(table, [&](const ConcreteRow& row) {
    RowVerdict found;
    found.row = &row;
    found.has_line =
        ReadLine(in, line) && SplitOutputLine(line, values) && values.size() == outputs.size();
    for (std::size_t i = 0; found.has_line && i < places.size(); ++i) {
      if (places[i].empty()) continue;
      const ColumnValue& expected = row.values[i];
      ColumnValue got;
      bool all_undefined = true;
      const std::size_t width = places[i].size();
      for (std::size_t b = 0; b < width; ++b) {
        const int v = values[places[i][b]];
        const std::uint64_t bit = 1ULL << (width - 1 - b);
        all_undefined = all_undefined && v < 0;
        if (v >= 0) got.known |= bit;
        if (v == 1) got.value |= bit;
      }
      got.undefined = width == 1 && all_undefined;
      const bool matches = expected.undefined ? all_undefined
                                              : (got.known & expected.known) == expected.known &&
                                                    (got.value & expected.known) ==
                                                        (expected.value & expected.known);
      if (!matches) found.mismatches.push_back({i, expected, got});
    }
    if (reference != nullptr) {
      ReadLine(reference_in, reference_line);
      SplitOutputLine(reference_line, reference_values);
    }
    if (reference != nullptr && found.has_line) {
      for (const Shared& output : shared) {
        const int expected = reference_values.at(output.in_reference);
        const int got = values[output.in_network];
        if (expected != got) {
          found.against_reference.push_back({std::string(output.name), expected, got});
        }
      }
    }
    ++check.rows;
    if (!found.Passed()) ++check.mismatched;
    verdict(found);
    return true;
  });
  if (in.Error()) check.error = in.Error();
  if (!check.error && reference != nullptr) check.error = reference_in.Error();
  return check;
}

std::string ShowInputs(const TestTable& table, const ConcreteRow& row) {
  std::string shown;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (table.columns[i].output) continue;
    const ColumnValue& value = row.values[i];
    const std::size_t width = table.columns[i].bits.size();
    if (table.columns[i].label.empty()) {
      for (std::size_t b = 0; b < width; ++b) {
        ColumnValue bit{value.value >> (width - 1 - b) & 1, value.known >> (width - 1 - b) & 1,
                        value.undefined};
        shown += (shown.empty() ? "" : " ") + ShowName(table.columns[i].bits[b]) + "=" +
                 ShowValue(bit, 1);
      }
      continue;
    }
    std::string text = ShowValue(value, width);
    // A known bus reads best as its number alone.
    if (width > 1 && !value.undefined && text.back() == ')') text = std::to_string(value.value);
    shown += (shown.empty() ? "" : " ") + ShowName(table.columns[i].label) + "=" + text;
  }
  return shown;
}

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
