/*
 * Collects the verdicts of a command's tests and writes them as JUnit XML or JSON. BeginTest opens
 * a test, and AddRow and EndProof work on the last one opened, so it must come before them. AddRow
 * groups rows into cases for the XML and keeps a bounded list of failing rows for the JSON, while
 * the counters cover every row. Both writers are const and build their whole text from the
 * collected tests. The XML totals count cases; the JSON totals count rows.
 */
#include "tables/test_report.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "io/quoting.h"

namespace gatesim {
namespace {

// Messages escape every control byte and every byte that is not UTF-8;
// U+FFFE and U+FFFF print as themselves there but are no XML characters.
std::string Xml(const std::string& text) {
  std::string escaped;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The first two bytes are shared with valid characters such as U+FFFD, so the third decides.
    // The loop's own increment adds to the 2 below and steps over all three bytes.
    if (text.compare(i, 2, "\xef\xbf") == 0 && i + 2 < text.size() &&
        (text[i + 2] == '\xbe' || text[i + 2] == '\xbf')) {
      escaped += text[i + 2] == '\xbe' ? "\\xef\\xbf\\xbe" : "\\xef\\xbf\\xbf";
      i += 2;
      continue;
    }
    // Both kinds of quote are replaced because the result goes into attribute values as well as
    // element text.
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

void AddProofFields(const ProofEntry& proof, nlohmann::ordered_json& entry) {
  entry["verdict"] = proof.verdict;
  entry["message"] = proof.message;
  // An explicit array, so that an empty list is written as [] and not as null.
  nlohmann::ordered_json inputs = nlohmann::ordered_json::array();
  for (const std::string& name : proof.inputs) inputs.push_back(EscapeText(name));
  entry["counterexample"] = {{"inputs", std::move(inputs)},
                             {"rows", proof.rows},
                             {"outputs", nlohmann::ordered_json::array()}};
  for (const std::string& name : proof.outputs) {
    entry["counterexample"]["outputs"].push_back(EscapeText(name));
  }
  entry["suspects"] = nlohmann::ordered_json::array();
  entry["suspect_gates"] = nlohmann::ordered_json::array();
  for (const ProofEntry::Gate& gate : proof.suspects) {
    // The two lists run in parallel: suspects[i] is the number of the gate described in
    // suspect_gates[i].
    entry["suspects"].push_back(gate.number);
    entry["suspect_gates"].push_back(
        {{"gate", gate.number}, {"type", gate.type}, {"output", EscapeText(gate.output)}});
  }
}

// The share of rows that passed: 8 rows with 2 failed give 0.75. No rows count as a full score,
// which also avoids 0/0.
double Score(std::uint64_t rows, std::uint64_t failed) {
  return rows == 0 ? 1.0 : static_cast<double>(rows - failed) / static_cast<double>(rows);
}

}  // namespace

// CI tools merge suites of one name (GitLab keeps only the first): a made
// table is named by its kind too, and a name an earlier test already has
// is counted on.
std::string TestReport::SuiteName(const std::string& name, const std::string& kind) const {
  const std::string base = kind == "all"      ? name + " --test-all"
                           : kind == "random" ? name + " --test-random"
                           : kind == "proof"  ? name + " --prove"
                                              : name;
  auto taken = [this](const std::string& candidate) {
    return std::any_of(tests_.begin(), tests_.end(),
                       [&candidate](const Test& test) { return test.suite == candidate; });
  };
  std::string suite = base;
  // Tries suffixes until one is free. A third table called t becomes "t (3)", and so does a second
  // one when an earlier table is itself named "t (2)".
  for (std::size_t n = 2; taken(suite); ++n) suite = base + " (" + std::to_string(n) + ")";
  return suite;
}

void TestReport::BeginTest(const std::string& name, const std::string& kind) {
  // SuiteName runs before the new test is in tests_, so a test cannot clash with itself. The
  // values are positional and must follow the field order of Test.
  tests_.push_back(Test{name, SuiteName(name, kind), kind, 0, 0, {}, {}, {}, {}});
}

void TestReport::EndProof(ProofEntry proof) {
  Test& test = tests_.back();
  // Replaces what AddRow counted for the example rows, so a proof weighs one row in the totals.
  // Undecided counts as failed here, though the XML reports it as an error.
  test.rows = 1;
  test.failed = proof.verdict == "equivalent" ? 0 : 1;
  test.proof = std::move(proof);
}

// A proof is one case: a failure when the networks differ (with the
// example rows' mismatch lines), an error when it could not decide.
std::string TestReport::ProofCase(const Test& test) const {
  // Needs test.proof to be set; JUnitXml calls it only then.
  const ProofEntry& proof = *test.proof;
  std::string xml = "    <testcase classname=\"" + Xml(test.suite) + "\" name=\"proof\"";
  if (proof.verdict == "equivalent") return xml + "/>\n";
  const bool differs = proof.verdict == "differs";
  xml += std::string(">\n      <") + (differs ? "failure" : "error") + " type=\"" + proof.verdict +
         "\" message=\"" + Xml(proof.message) + "\">";
  // The example rows went through AddRow, so their mismatch lines are spread over the test's
  // cases, at most kReportCaseLines in each.
  for (const Case& c : test.cases) {
    for (const std::string& line : c.lines) xml += Xml(line) + "\n";
  }
  return xml + "</" + (differs ? "failure" : "error") + ">\n    </testcase>\n";
}

void TestReport::AddRow(const TestTable& table, const RowVerdict& verdict) {
  Test& test = tests_.back();
  const ConcreteRow& row = *verdict.row;
  // A table line is one case; made rows have no line and go by blocks.
  const std::uint64_t key = row.line != 0 ? row.line : (row.number - 1) / kReportBlockRows;
  // Made rows 1 to 256 get key 0 and row 257 gets key 1. emplace leaves an existing entry alone,
  // so `found` holds the case's index either way; an index stays right when the vector grows,
  // where a pointer would not.
  auto [found, fresh] = test.case_of.emplace(key, test.cases.size());
  if (fresh) {
    Case added;
    added.line = row.line;
    added.first_row = row.number;
    test.cases.push_back(std::move(added));
  }
  Case& in = test.cases[found->second];
  // Rows must come in order, since the span is just the first and the latest row seen.
  in.last_row = row.number;
  ++in.rows;
  ++test.rows;
  // Everything below builds text, so passing rows leave before that cost.
  if (verdict.Passed()) return;
  ++in.failed;
  ++test.failed;
  // Uses the test's plain name, not the suite name with its suffix.
  for (const std::string& line : DescribeVerdict(test.name, table, verdict)) {
    if (in.lines.size() < kReportCaseLines) in.lines.push_back(line);
  }
  // Past the limit only the counters grow; Json works out from them how many rows it left out.
  if (test.failing.size() < kReportFailingRows) {
    test.failing.push_back({row.number, row.line, ShowInputs(table, row), verdict.has_line,
                            MismatchTexts(table, verdict)});
  }
}

// Per test: its cases, those that failed, those that could not decide.
void TestReport::CountCases(const Test& test, std::uint64_t& all, std::uint64_t& failed,
                            std::uint64_t& undecided) {
  if (test.proof) {
    all = 1, failed = test.proof->verdict == "differs" ? 1 : 0;
    undecided = test.proof->verdict == "undecided" ? 1 : 0;
    return;
  }
  all = test.cases.size(), failed = 0, undecided = 0;
  // A case fails once, however many of its rows mismatched.
  for (const Case& c : test.cases) failed += c.failed > 0 ? 1 : 0;
}

std::string TestReport::JUnitXml() const {
  // The totals stand in the opening tag, so all tests are counted before any of them is written.
  std::uint64_t cases = 0, failures = 0, errors = 0;
  for (const Test& test : tests_) {
    std::uint64_t all = 0, failed = 0, undecided = 0;
    CountCases(test, all, failed, undecided);
    cases += all, failures += failed, errors += undecided;
  }
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"gatesim\" tests=\"" +
      std::to_string(cases) + "\" failures=\"" + std::to_string(failures) + "\" errors=\"" +
      std::to_string(errors) + "\">\n";
  for (const Test& test : tests_) {
    std::uint64_t all = 0, failed_cases = 0, undecided = 0;
    CountCases(test, all, failed_cases, undecided);
    xml += "  <testsuite name=\"" + Xml(test.suite) + "\" tests=\"" + std::to_string(all) +
           "\" failures=\"" + std::to_string(failed_cases) + "\" errors=\"" +
           std::to_string(undecided) + "\">\n";
    if (test.proof) {
      xml += ProofCase(test) + "  </testsuite>\n";
      continue;
    }
    for (const Case& c : test.cases) {
      const std::string rows = std::to_string(c.rows) + (c.rows == 1 ? " row" : " rows");
      std::string span = c.first_row == c.last_row ? "row " + std::to_string(c.first_row)
                                                   : "rows " + std::to_string(c.first_row) + "-" +
                                                         std::to_string(c.last_row);
      if (c.line != 0) span = "line " + std::to_string(c.line) + " (" + span + ")";
      xml += "    <testcase classname=\"" + Xml(test.suite) + "\" name=\"" + Xml(span) + "\"";
      if (c.failed == 0) {
        xml += "/>\n";
        continue;
      }
      xml += ">\n      <failure type=\"mismatch\" message=\"" +
             Xml(std::to_string(c.failed) + " of " + rows + " mismatched") + "\">";
      // At most kReportCaseLines lines were kept, so the message above, with the full count, may
      // speak of more rows than are shown.
      for (const std::string& line : c.lines) xml += Xml(line) + "\n";
      xml += "</failure>\n    </testcase>\n";
    }
    xml += "  </testsuite>\n";
  }
  return xml + "</testsuites>\n";
}

std::string TestReport::Json() const {
  nlohmann::ordered_json report;
  std::uint64_t rows = 0, failed = 0;
  nlohmann::ordered_json tests = nlohmann::ordered_json::array();
  for (const Test& test : tests_) {
    rows += test.rows;
    failed += test.failed;
    nlohmann::ordered_json failing = nlohmann::ordered_json::array();
    for (const FailingRow& row : test.failing) {
      nlohmann::ordered_json mismatches = nlohmann::ordered_json::array();
      for (const MismatchText& text : row.mismatches) {
        mismatches.push_back({{"output", EscapeText(text.output)},
                              {"expected", text.expected},
                              {"got", text.got},
                              {"from_reference", text.from_reference}});
      }
      nlohmann::ordered_json entry = {{"row", row.row}};
      // Made rows come from no table line, so the field is left out for them.
      if (row.line != 0) entry["line"] = row.line;
      entry["inputs"] = row.inputs;
      entry["has_output_line"] = row.has_line;
      entry["mismatches"] = std::move(mismatches);
      failing.push_back(std::move(entry));
    }
    // The minimum keeps the unsigned subtraction from wrapping. A proof has failed = 1 at most but
    // may list 3 failing example rows: 1 - min(1, 3) gives 0 left out.
    tests.push_back({{"name", test.suite},
                     {"kind", test.kind},
                     {"rows", test.rows},
                     {"passed", test.rows - test.failed},
                     {"failed", test.failed},
                     {"score", Score(test.rows, test.failed)},
                     {"failing_rows", std::move(failing)},
                     {"failing_rows_left_out",
                      test.failed - std::min<std::uint64_t>(test.failed, test.failing.size())}});
    // Extends the object just pushed, so it must follow the push_back.
    if (test.proof) AddProofFields(*test.proof, tests.back());
  }
  report["format"] = "gatesim test report";
  report["version"] = 1;
  report["totals"] = {{"tests", tests_.size()},
                      {"rows", rows},
                      {"passed", rows - failed},
                      {"failed", failed},
                      {"score", Score(rows, failed)}};
  report["tests"] = std::move(tests);
  // With `replace`, a byte that is not valid UTF-8 becomes U+FFFD; the library's default would
  // throw instead.
  return report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace gatesim
