// What the tests of one command found, as a report for course platforms
// and continuous integration: JUnit XML (the form GitLab, Jenkins and
// GitHub's test reporters read) or JSON (docs/test-report.schema.json).
//
// A caller may rely on:
// - every test has a name of its own in the report, in both forms: the
//   table's name, "NAME --test-all" or "NAME --test-random" for a made
//   table, then " (2)", " (3)", ... for a name an earlier test has;
//   "NAME --prove" for a proof, which is one JUnit case and one row;
// - JUnit: one <testsuite> per test, one <testcase> per table line (a line
//   with `*` is one case for all its rows) or per block of
//   kReportBlockRows made rows, a <failure> in each case that has a
//   mismatched row, holding its first kReportCaseLines mismatch lines;
// - JSON: totals, score = passing rows / rows (1 when there are no rows),
//   and per test its failing rows with every mismatched output, the first
//   kReportFailingRows of them;
// - names and values come escaped as messages show them, so the text is
//   valid UTF-8 without control characters.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tables/table_check.h"

namespace gatesim {

inline constexpr std::uint64_t kReportBlockRows = 256;
inline constexpr std::size_t kReportCaseLines = 5;
inline constexpr std::size_t kReportFailingRows = 100;

// What a proof found (a test of kind "proof"), as plain text and numbers.
struct ProofEntry {
  std::string verdict;  // "equivalent", "differs" or "undecided"
  std::string message;  // one line saying which, and why
  std::vector<std::string> inputs;
  std::vector<std::string> rows;     // per counterexample: one of 0, 1, * per input
  std::vector<std::string> outputs;  // per counterexample: an output that differs
  struct Gate {
    std::uint32_t number = 0;
    std::string type;
    std::string output;
  };
  std::vector<Gate> suspects;
};

class TestReport {
 public:
  // Starts a test; `name` is shown as it is (a quoted file name), `kind` is
  // "table", "all" or "random".
  void BeginTest(const std::string& name, const std::string& kind);
  void AddRow(const TestTable& table, const RowVerdict& verdict);
  // Ends a test of kind "proof" (rows added before are its example rows):
  // it counts as one row, passing only when equivalent.
  void EndProof(ProofEntry proof);

  std::string JUnitXml() const;
  std::string Json() const;

 private:
  struct Case {
    std::size_t line = 0;  // 0: a block of made rows
    std::uint64_t first_row = 0;
    std::uint64_t last_row = 0;
    std::uint64_t rows = 0;
    std::uint64_t failed = 0;
    std::vector<std::string> lines;  // the first mismatch lines
  };
  struct FailingRow {
    std::uint64_t row = 0;
    std::size_t line = 0;
    std::string inputs;
    bool has_line = true;
    std::vector<MismatchText> mismatches;
  };
  struct Test {
    std::string name;   // as mismatch lines show it
    std::string suite;  // unique in the report
    std::string kind;
    std::uint64_t rows = 0;
    std::uint64_t failed = 0;
    std::vector<Case> cases;
    std::map<std::uint64_t, std::size_t> case_of;  // by line or block
    std::vector<FailingRow> failing;
    std::optional<ProofEntry> proof;
  };
  std::string ProofCase(const Test& test) const;
  static void CountCases(const Test& test, std::uint64_t& all, std::uint64_t& failed,
                         std::uint64_t& undecided);
  std::string SuiteName(const std::string& name, const std::string& kind) const;

  std::vector<Test> tests_;
};

}  // namespace gatesim
