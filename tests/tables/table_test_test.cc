// The table test run in process: the same lines and tables as one run of
// the table's vectors however the rows are cut into pieces, a reference
// compared by output name, and a stop that ends it.
#include "tables/table_test.h"

#include <gtest/gtest.h>

#include <csignal>

#include "engine/random_networks.h"
#include "run/vector_run.h"
#include "tables/network_ports.h"
#include "tables/table_check.h"
#include "test_support.h"

namespace gatesim {
namespace {

using testing::Describe;
using testing::Load;

// A fault is reported but does not end the calling test, as EXPECT_FALSE lets the function return.
// The message is read only when there is a fault.
TestTable ReadTable(const std::string& text, const NetworkTables& tables) {
  TestTable table;
  std::optional<TablePlace> problem =
      ReadTestTable(text, tables.InputNames, tables.OutputNames, DrivenNames(tables), table);
  EXPECT_FALSE(problem) << problem->message;
  return table;
}

// Rows of 0, 1, x and -1 over the single-letter input names of a network.
std::string RandomRows(const NetworkTables& tables, testing::Generator& random, int rows) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < tables.InputNames.size(); ++i) {
    const std::string name(tables.InputNames[i]);
    const bool output = std::find(tables.OutputNames.begin(), tables.OutputNames.end(), name) !=
                        tables.OutputNames.end();
    // A repeated name would be refused as a second input column, and an undriven name that is also
    // an output would be ambiguous in the header. Inputs left out here stay x in the vectors.
    if (name.size() == 1 && !output && std::find(names.begin(), names.end(), name) == names.end()) {
      names.push_back(name);
    }
  }
  if (names.empty()) return "";
  std::string text;
  for (const std::string& name : names) text += name + " ";
  text += "\n";
  // 0 and 1 stand twice, so four of the six entries are defined values. Both x and -1 become x in
  // the vector.
  static const char* const kCells[] = {"0", "1", "x", "-1", "0", "1"};
  for (int r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < names.size(); ++c)
      text += std::string(kCells[random.Below(6)]) + " ";
    text += "\n";
  }
  return text;
}

TEST(TableTest, PiecesRunAsOneRunOfTheTablesVectors) {
  // The fixed seed repeats the same networks, rows and piece sizes on every run.
  testing::Generator random(26);
  int compared = 0;
  // More than 100 cases must be compared at the end, so a count of 100 or less set through the
  // environment fails the test.
  const std::uint64_t cases = testing::EnvironmentNumber("GATESIM_PIECE_CASES", 300);
  for (std::uint64_t c = 0; c < cases; ++c) {
    const std::string description = random.Description();
    NetworkTables piecewise = Load(description);
    const std::string rows = RandomRows(piecewise, random, 1 + random.Below(700));
    if (rows.empty()) continue;
    const TestTable table = ReadTable(rows, piecewise);
    std::string vectors;
    ASSERT_FALSE(BuildTableVectors(table, piecewise.InputNames, vectors));
    // The whole run needs tables of its own, loaded from the same text, because both runs work on
    // their tables and the end states are compared.
    NetworkTables whole = Load(description);
    const std::string expected = RunVectorText(whole, vectors);

    std::string lines;
    TableTest test;
    test.network = &piecewise;
    test.table = &table;
    // Pieces have 1 to 200 rows and tables 1 to 700, so the draw covers single-row pieces, uneven
    // last pieces and pieces larger than the table.
    test.piece_rows = 1 + random.Below(200);
    test.lines = [&lines](std::string_view line) {
      // Nothing is put between the lines, so they must bring their own line breaks to equal the
      // whole run's text.
      lines += line;
      return true;
    };
    const TableTestResult result = RunTableTest(test);
    if (lines != expected) {
      std::size_t at = 0;
      while (at < lines.size() && at < expected.size() && lines[at] == expected[at]) ++at;
      const std::size_t line = std::count(expected.begin(), expected.begin() + at, '\n');
      FAIL() << description << "pieces of " << test.piece_rows << ", first difference in line "
             << line + 1 << " of " << CountRows(table) << "\n"
             << rows.substr(0, 200);
    }
    ASSERT_EQ(Describe(piecewise), Describe(whole)) << description;
    EXPECT_EQ(result.rows, CountRows(table));
    ++compared;
  }
  // Networks without a usable input name are skipped, and this keeps the test from passing on too
  // few comparisons.
  EXPECT_GT(compared, 100);
}

// Y = and(A, B), X = or(A, B); the reference lists X first and has xor for
// Y: only Y differs, in the rows where and and xor differ.
TEST(TableTest, TheReferenceIsComparedByOutputNameWhateverItsOrder) {
  NetworkTables network = Load(
      "<output id='Y'/><output id='X'/>"
      "<gate type='and'><input id='A'/><input id='B'/><output id='Y'/></gate>"
      "<gate type='or'><input id='A'/><input id='B'/><output id='X'/></gate>");
  NetworkTables reference = Load(
      "<output id='X'/><output id='Y'/>"
      "<gate type='or'><input id='A'/><input id='B'/><output id='X'/></gate>"
      "<gate type='xor'><input id='A'/><input id='B'/><output id='Y'/></gate>");
  // The rows count up with A most significant: 00, 01, 10, 11. There is no output column, so
  // mismatches can come only from the reference.
  const TestTable table = ReadTable("A B\n* *\n", network);
  std::vector<std::string> mismatches;
  TableTest test;
  test.network = &network;
  test.reference = &reference;
  test.table = &table;
  test.verdict = [&](const RowVerdict& verdict) {
    for (const NameMismatch& m : verdict.against_reference) {
      mismatches.push_back(std::to_string(verdict.row->number) + ":" + m.name + " " +
                           std::to_string(m.expected) + "/" + std::to_string(m.got));
    }
  };
  const TableTestResult result = RunTableTest(test);
  EXPECT_EQ(result.rows, 4U);
  EXPECT_EQ(result.mismatched, 3U);
  // Expected is the reference's xor, got is the network's and: rows 2 and 3 give 1/0, row 4 gives
  // 0/1. Row 1 agrees on 0, and X agrees throughout.
  EXPECT_EQ(mismatches, (std::vector<std::string>{"2:Y 1/0", "3:Y 1/0", "4:Y 0/1"}));
}

TEST(TableTest, AStopEndsTheTestWithoutVerdictsForTheRowsLeft) {
  NetworkTables network = Load(testing::kExampleDescription);
  // Each line repeats over A and B, so the table has eight rows, two pieces of four.
  const TestTable table = ReadTable("A B Y\n* * (~(A&B))\n* * (~(A&B))\n", network);
  volatile std::sig_atomic_t stop = 0;
  std::uint64_t verdicts = 0;
  TableTest test;
  test.network = &network;
  test.table = &table;
  test.piece_rows = 4;
  test.options.stop = &stop;
  test.verdict = [&](const RowVerdict&) {
    // The stop is raised in the last verdict of the first piece, so the four rows of the second
    // must bring no verdict.
    if (++verdicts == 4) stop = 1;
  };
  const TableTestResult result = RunTableTest(test);
  EXPECT_TRUE(result.stopped);
  // A stopped test does not count as passed, whatever its finished rows gave.
  EXPECT_FALSE(result.Passed());
  EXPECT_EQ(verdicts, 4U);
}

}  // namespace
}  // namespace gatesim
