#include "diagnostics/expected_check.h"

#include <optional>
#include <utility>
#include <vector>

#include "io/quoting.h"
#include "io/text_input.h"

namespace gatesim {
namespace {

constexpr LogicValue kAnyValue = 2;  // "x" in an expected line

// Reads one line without its "\n"; false at the end of the file.
bool ReadLine(TextInput& in, std::string& line) {
  line.clear();
  int c = in.Get();
  if (in.AtEnd()) return false;
  while (c != '\n' && !in.AtEnd()) {
    line += static_cast<char>(c);
    c = in.Get();
  }
  return true;
}

// Splits "1-1x0" into values; nullopt (with `why`) when it is not made of
// entries.
std::optional<std::vector<LogicValue>> ParseLine(const std::string& line, std::string& why) {
  std::vector<LogicValue> values;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == ' ' || c == '\t') continue;
    if (c == '0' || c == '1') {
      values.push_back(c - '0');
    } else if (c == 'x' || c == 'X') {
      values.push_back(kAnyValue);
    } else if (c == '-' && i + 1 < line.size() && line[i + 1] == '1') {
      values.push_back(kUndefined);
      ++i;
    } else {
      why = "unexpected character " + QuoteName(std::string_view(&line[i], 1)) + " at column " +
            std::to_string(i + 1);
      return std::nullopt;
    }
  }
  return values;
}

std::string Show(LogicValue value) { return value == kAnyValue ? "x" : std::to_string(value); }

// Follows the vector file to tell where each vector starts:
// "FILE:LINE:COLUMN".
class VectorPositions {
 public:
  VectorPositions(TextInput& in, std::size_t width, std::string shown_path)
      : in_(in), width_(width), shown_path_(std::move(shown_path)) {}

  // The place of the next vector; then moves past it.
  std::string Next() {
    std::string place = shown_path_ + ":" + std::to_string(line_) + ":" + std::to_string(column_);
    for (std::size_t i = 0; i < width_ && !in_.AtEnd(); ++i) {
      int c = in_.Get();
      if (c == '\n') {
        ++line_;
        column_ = 1;
      } else if (c != kEndOfFile) {
        ++column_;
      }
    }
    return place;
  }

 private:
  TextInput& in_;
  std::size_t width_;
  std::string shown_path_;
  std::uint64_t line_ = 1;
  std::uint64_t column_ = 1;
};

// The lines of the expected file, one ahead, so that a blank last line can
// be left out. Without outputs every expected line is blank, so there the
// last one counts.
class ExpectedLines {
 public:
  ExpectedLines(TextInput& in, bool blank_last_line_counts)
      : in_(in), blank_last_line_counts_(blank_last_line_counts) {
    has_next_ = ReadLine(in_, next_);
  }

  // The next line; false when none is left.
  bool Next(std::string& line) {
    if (!has_next_) return false;
    line.swap(next_);
    has_next_ = ReadLine(in_, next_);
    return has_next_ || blank_last_line_counts_ ||
           line.find_first_not_of(" \t") != std::string::npos;
  }

 private:
  TextInput& in_;
  bool blank_last_line_counts_;
  std::string next_;
  bool has_next_ = false;
};

// An output line as a message shows it: cut when it is long.
std::string ShownOutputLine(const std::string& line) {
  if (line.size() <= kShownLineBytes) return line;
  return line.substr(0, kShownLineBytes) + "... (" + std::to_string(line.size()) + " bytes)";
}

// Whether the expected line for one vector matches its output line; tells
// `report` each difference.
class LineComparer {
 public:
  LineComparer(const ExpectedFiles& files, const NameList& output_names,
               const std::function<void(const std::string&)>& report)
      : shown_expected_(QuoteFileName(files.expected)),
        output_names_(output_names),
        report_(report) {}

  // `vector` names the vector and its place; `expected_line` is nullptr when
  // the expected file has no line left.
  bool Matches(const std::string& vector, const std::string& actual_line,
               const std::string* expected_line) {
    if (!expected_line) {
      report_(shown_expected_ + ": " + vector + ": no expected line (got " +
              ShownOutputLine(actual_line) + ")");
      return false;
    }
    std::string place = shown_expected_ + ":" + std::to_string(++line_number_);
    std::string why;
    std::optional<std::vector<LogicValue>> wanted = ParseLine(*expected_line, why);
    if (wanted && wanted->size() != output_names_.size()) {
      why = std::to_string(wanted->size()) + " entries for " +
            std::to_string(output_names_.size()) + " outputs";
      wanted.reset();
    }
    if (!wanted) {
      report_(place + ": malformed expected line " + QuoteLine(*expected_line) + ": " + why);
      return false;
    }
    std::optional<std::vector<LogicValue>> actual = ParseLine(actual_line, why);
    bool match = true;
    for (std::size_t i = 0; i < output_names_.size() && actual && i < actual->size(); ++i) {
      if ((*wanted)[i] == kAnyValue || (*wanted)[i] == (*actual)[i]) continue;
      report_(place + ": " + vector + ": output " + QuoteName(output_names_[i]) + " expected " +
              Show((*wanted)[i]) + ", got " + Show((*actual)[i]));
      match = false;
    }
    return match;
  }

  std::uint64_t line_number() const { return line_number_; }

 private:
  std::string shown_expected_;
  const NameList& output_names_;
  const std::function<void(const std::string&)>& report_;
  std::uint64_t line_number_ = 0;
};

}  // namespace

std::uint64_t VectorAtEnd(std::uint64_t characters, std::uint64_t vectors,
                          std::size_t input_count) {
  const std::uint64_t stride = input_count + 1;
  return vectors > 0 && characters == (vectors - 1) * stride ? vectors : 0;
}

ExpectedCheck CheckExpected(const ExpectedFiles& files, const NameList& output_names,
                            std::size_t input_count,
                            const std::function<void(const std::string&)>& report) {
  ExpectedCheck check;
  TextInput vectors, output, expected;
  if ((check.error = expected.Open(files.expected))) return check;
  ExpectedLines expected_lines(expected, output_names.empty());
  if ((check.error = output.Open(files.output))) return check;
  // Without a vector file to read again (standard input) no places are shown.
  const bool placed = !files.vectors.empty();
  if (placed && (check.error = vectors.Open(files.vectors))) return check;
  VectorPositions positions(vectors, input_count + 1, QuoteFileName(files.vectors));
  LineComparer comparer(files, output_names, report);

  std::string actual_line, expected_line;
  for (std::uint64_t number = 1; ReadLine(output, actual_line); ++number) {
    std::string place = placed ? positions.Next() : std::string();
    bool has_expected = expected_lines.Next(expected_line);
    // An expected file written one line per vector line has none for the
    // vector that the final line end leaves; that vector is the last.
    if (!has_expected && number == files.vector_at_end) {
      ++check.not_compared;
      continue;
    }
    ++check.compared;
    std::string vector = "vector " + std::to_string(number);
    if (placed) vector += " (" + place + ")";
    if (!comparer.Matches(vector, actual_line, has_expected ? &expected_line : nullptr)) {
      ++check.mismatched;
    }
  }
  std::uint64_t line_number = comparer.line_number();
  std::string shown_expected = QuoteFileName(files.expected);
  while (expected_lines.Next(expected_line)) {
    ++check.surplus_lines;
    report(shown_expected + ":" + std::to_string(++line_number) + ": no vector for this line");
  }
  for (const TextInput* in : {&expected, &output, &vectors}) {
    if (in->Error() && !check.error) check.error = in->Error();
  }
  return check;
}

}  // namespace gatesim
