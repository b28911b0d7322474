// The test table reader and its rows: what each header and cell form
// means, every fault at its line and column, and the positional vectors
// the rows give.
#include "tables/test_table.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/command_runner.h"
#include "tables/generated_tables.h"
#include "tables/name_suggestions.h"
#include "tables/network_ports.h"
#include "tables/table_check.h"
#include "tables/table_rows.h"
#include "tables/test_report.h"
#include "test_support.h"

namespace gatesim {
namespace {

// A network with a bus in Yosys's naming (A[1] A[0]), one in plain
// numbering (b1 b0), an input that is an output too (Y), and outputs.
const NameList kInputs = {"A[1]", "A[0]", "b1", "b0", "c", "Y", "c"};
const NameList kOutputs = {"S[1]", "S[0]", "Y", "co"};
const std::vector<std::string> kDriven = {"S[1]", "S[0]", "co"};  // not Y

std::string Fault(const std::string& text) {
  TestTable table;
  std::optional<TablePlace> place = ReadTestTable(text, kInputs, kOutputs, kDriven, table);
  // Some faults show only when the rows are taken apart.
  if (!place) place = ForEachRow(table, [](const ConcreteRow&) { return true; });
  if (!place) return "no fault";
  return std::to_string(place->line) + ":" + std::to_string(place->column) + ": " + place->message;
}

// Every row as its positional vector (one character per input position).
std::vector<std::string> Vectors(const std::string& text) {
  TestTable table;
  std::optional<TablePlace> place = ReadTestTable(text, kInputs, kOutputs, kDriven, table);
  EXPECT_FALSE(place) << place->message;
  std::string vectors;
  EXPECT_FALSE(BuildTableVectors(table, kInputs, vectors));
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = vectors.find('\n', start);
    lines.push_back(vectors.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

TEST(TestTable, FaultsAreAtTheirLineAndColumn) {
  const struct {
    const char* text;
    const char* fault;
  } kCases[] = {
      {"", "1:1: the table has no header (a line naming its columns)"},
      {"# only a comment\n\n", "2:1: the table has no header (a line naming its columns)"},
      {"c co\n", "2:1: the table has no rows"},
      {"c cx\n0 1\n", "1:3: 'cx' is not an input or output name; nearest: 'c', 'co', 'Y'"},
      {"A[2] B[2]\n",
       "1:6: the bus 'B': 'B1' is not an input or output name; nearest: 'b1', "
       "'b0', 'Y'"},
      {"c Y\n0 1\n",
       "1:3: 'Y' is an input name and an output name: write '=Y' for its output "
       "column (and 'Y' too for its input column)"},
      {"=c\n0\n", "1:1: 'c' is not an output name ('=' marks output columns)"},
      {"c c\n0 1\n", "1:3: 'c' already has its input column at column 1"},
      {"c co\n0\n", "2:2: the row has 1 value for 2 columns"},
      {"c co\n0 1 1\n", "2:5: the row has 3 values for 2 columns"},
      {"c co\n2 1\n", "2:1: '2' does not fit 'c' (1 bit)"},
      {"A[2] co\n0x4 1\n", "2:1: '0x4' does not fit 'A' (2 bits)"},
      {"c co\nz 1\n",
       "2:1: 'z' is no value for 'c' (1 bit): write 0, 1, x, -1, *, binary digits "
       "(one per bit), a decimal number, 0x hex or 0b binary"},
      {"c co\n0 *\n",
       "2:3: '*' repeats an input column's values; an output column takes 0, 1, "
       "x, -1, a number or an (expression)"},
      {"c co\n(1) 1\n",
       "2:1: an (expression) gives an output column's value; an input column "
       "takes 0, 1, x, -1, * or a number"},
      {"c co\n1 (c +\n", "2:3: this '(' is not closed"},
      {"c co\n1 (c + d)\n", "2:8: 'd' is not an input column of the table"},
      {"c co\n1 (co)\n", "2:4: 'co' is an output column; an expression reads input columns"},
      {"c co\n1 (c/0)\n", "2:5: division by zero"},
      {"c co\n1 1\nx (c+1)\n", "3:4: the expression reads 'c', which this row leaves x"},
      {"'c co\n", "1:1: this quote is not closed"},
  };
  for (const auto& test : kCases) {
    EXPECT_EQ(Fault(test.text), test.fault) << test.text;
  }
}

TEST(TestTable, ARowMayRepeatOverAtMostTwentyBits) {
  const NameList wide_inputs = {"w[15]", "w[14]", "w[13]", "w[12]", "w[11]", "w[10]", "w[9]",
                                "w[8]",  "w[7]",  "w[6]",  "w[5]",  "w[4]",  "w[3]",  "w[2]",
                                "w[1]",  "w[0]",  "v0",    "v1",    "v2",    "v3",    "v4"};
  TestTable table;
  EXPECT_FALSE(ReadTestTable("w[16] v0 v1 v2 v3\n* * * * *\n", wide_inputs, {}, {}, table));
  EXPECT_EQ(CountRows(table), 1u << 20);
  std::optional<TablePlace> place =
      ReadTestTable("w[16] v0 v1 v2 v3 v4\n* * * * * *\n", wide_inputs, {}, {}, table);
  ASSERT_TRUE(place);
  EXPECT_EQ(place->message,
            "the row repeats over 21 input bits; at most 20 are allowed (2^20 rows)");
}

TEST(TestTable, VectorsSetEveryPositionOfANameAndLeaveTheRestX) {
  // Inputs A[1] A[0] b1 b0 c Y c: c stands twice, Y is both.
  EXPECT_EQ(Vectors("\xef\xbb\xbf"
                    "c\n1\n0\nx\n-1\n"),
            (std::vector<std::string>{"xxxx1x1", "xxxx0x0", "xxxxxxx", "xxxxxxx"}));
  // Binary digits one per bit with x, decimal, hex, 0b.
  EXPECT_EQ(Vectors("A[2] b[2]\n1x 2\n0x3 0b01\n"),
            (std::vector<std::string>{"1x10xxx", "1101xxx"}));
  // A quoted name with a width, and a name that is both, with its output
  // column marked.
  EXPECT_EQ(Vectors("'A'[2] Y =Y\n3 0 x\n"), (std::vector<std::string>{"11xxx0x"}));
  // Repeats count up, the first * column most significant.
  EXPECT_EQ(Vectors("c A[2] co\n* * x\n"),
            (std::vector<std::string>{"00xx0x0", "01xx0x0", "10xx0x0", "11xx0x0", "00xx1x1",
                                      "01xx1x1", "10xx1x1", "11xx1x1"}));
}

TEST(TestTable, ExpressionsComputeEachRepeatedRow) {
  TestTable table;
  ASSERT_FALSE(ReadTestTable("A[2] b[2] S[2] co # a comment\n* 3 (A+b) ((A+b)>>2)\n", kInputs,
                             kOutputs, kDriven, table));
  std::vector<std::string> shown;
  ASSERT_FALSE(ForEachRow(table, [&](const ConcreteRow& row) {
    shown.push_back(ShowInputs(table, row) + " -> " + ShowValue(row.values[2], 2) + " " +
                    ShowValue(row.values[3], 1));
    return true;
  }));
  EXPECT_EQ(shown, (std::vector<std::string>{"A=0 b=3 -> 11 (3) 0", "A=1 b=3 -> 00 (0) 1",
                                             "A=2 b=3 -> 01 (1) 1", "A=3 b=3 -> 10 (2) 1"}));
}

// 0x01 has as many characters as a 4-bit column has bits, and only 0, 1
// and x: it is still hex, not the bits 0 x 0 1.
TEST(TestTable, ZeroXIsHexInEveryColumn) {
  const NameList inputs = {"a3", "a2", "a1", "a0", "c"};
  const struct {
    const char* text;
    const char* vector;
  } kCases[] = {
      {"a[4]\n0x01\n", "0001x"}, {"a[4]\n0X0f\n", "1111x"},       {"a[4]\n0x1\n", "0001x"},
      {"a[4]\n01x1\n", "01x1x"}, {"a[4] c\n0b01 0x1\n", "00011"},
  };
  for (const auto& test : kCases) {
    TestTable table;
    std::string vectors;
    ASSERT_FALSE(ReadTestTable(test.text, inputs, {}, {}, table)) << test.text;
    ASSERT_FALSE(BuildTableVectors(table, inputs, vectors));
    EXPECT_EQ(vectors, test.vector) << test.text;
  }
  EXPECT_EQ(Fault("A[2] co\n0x 1\n"), "2:1: '0x' has no digits after its prefix");
  EXPECT_EQ(Fault("A[2] co\n0x1x 1\n"),
            "2:1: '0x1x' is no value for 'A' (2 bits): write 0, 1, x, -1, *, binary digits (one "
            "per bit), a decimal number, 0x hex or 0b binary");
}

// The example with a gate that reads its output Y: Y is in the input list
// too, but a gate drives it, so the table cannot set it.
TEST(TestTable, AnOutputAGateDrivesIsAnOutputColumnWhateverReadsIt) {
  const NetworkTables net = testing::Load(std::string(testing::kExampleDescription) +
                                          "<gate type='not'><input id='Y'/><output id='Z'/>"
                                          "</gate>\n");
  ASSERT_EQ(DrivenNames(net), (std::vector<std::string>{"M", "Y", "Z"}));
  TestTable table;
  std::optional<TablePlace> place = ReadTestTable("A B Y\n0 0 1\n1 1 0\n", net.InputNames,
                                                  net.OutputNames, DrivenNames(net), table);
  ASSERT_FALSE(place) << place->message;
  ASSERT_EQ(table.columns.size(), 3u);
  EXPECT_TRUE(table.columns[2].output);
  // Written with its input column too, as before.
  ASSERT_FALSE(ReadTestTable("A B Y =Y\n0 0 1 1\n", net.InputNames, net.OutputNames,
                             DrivenNames(net), table));
  EXPECT_FALSE(table.columns[2].output);
  EXPECT_TRUE(table.columns[3].output);
  // A name no gate drives stays ambiguous (kInputs' Y).
  EXPECT_EQ(Fault("Y\n1\n"),
            "1:1: 'Y' is an input name and an output name: write '=Y' for its output column (and "
            "'Y' too for its input column)");
}

TEST(TestTable, ExpressionsNameWhatTheyCannotRead) {
  const std::string deep(10000, '(');
  const std::string shut(10000, ')');
  const std::string tildes(10000, '~');
  const struct {
    std::string text;
    std::string fault;
  } kCases[] = {
      {"c co\n1 (c==0)\n", "2:5: '=' is no operator of table expressions"},
      {"c co\n1 (c<1)\n", "2:5: '<' is no operator of table expressions"},
      {"c co\n1 (c?1:0)\n", "2:5: '?' is no operator of table expressions"},
      {"c co\n1 ((c)!=0)\n", "2:7: '!' is no operator of table expressions"},
      {"c co\n1 (c && 1)\n", "2:6: '&&' is no operator of table expressions"},
      {"c co\n1 (c||1)\n", "2:5: '||' is no operator of table expressions"},
      {"c co\n1 (c 1)\n", "2:6: an operator is missing before '1'"},
      {"c co\n1 (c)=1\n", "2:6: unexpected '='"},
      // Parentheses and unary operators nest at most 256 deep: the 257th
      // is at offset 256 of the cell, which starts at column 3.
      {"c co\n1 " + deep + "c" + shut + "\n",
       "2:259: the expression nests deeper than 256 parentheses and unary operators"},
      {"c co\n1 (" + tildes + "c)\n",
       "2:259: the expression nests deeper than 256 parentheses and unary operators"},
      {"c co\n1 (" + std::string(255, '-') + "c)\n", "no fault"},
  };
  for (const auto& test : kCases) {
    EXPECT_EQ(Fault(test.text), test.fault) << test.text.substr(0, 40);
  }
}

TEST(TestTable, PrimaryInputsLeaveOutWhatAGateDrives) {
  // The example's input list is A, B, M; the and gate drives M.
  const NetworkTables example = testing::Load(testing::kExampleDescription);
  EXPECT_EQ(PrimaryInputs(example), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(DistinctNames(kInputs),
            (std::vector<std::string>{"A[1]", "A[0]", "b1", "b0", "c", "Y"}));
}

TEST(TestTable, MadeTablesCoverTheirNames) {
  std::vector<std::string> names;
  for (int i = 0; i < 21; ++i) names.push_back("n" + std::to_string(i));
  EXPECT_FALSE(ExhaustiveTable(names));
  names.pop_back();
  ASSERT_TRUE(ExhaustiveTable(names));
  EXPECT_EQ(CountRows(*ExhaustiveTable(names)), 1u << 20);
  // 70 names take two columns; the same seed gives the same rows.
  for (int i = 20; i < 70; ++i) names.push_back("n" + std::to_string(i));
  const TestTable random = RandomTable(names, 3, 9);
  ASSERT_EQ(random.columns.size(), 2u);
  EXPECT_EQ(random.columns[1].bits.size(), 6u);
  std::string a, b;
  NameList inputs(names);
  ASSERT_FALSE(BuildTableVectors(random, inputs, a));
  ASSERT_FALSE(BuildTableVectors(RandomTable(names, 3, 9), inputs, b));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.size(), 3 * 70 + 2u);
  EXPECT_EQ(a.find('x'), std::string::npos);
  // Random rows are drawn as they are taken apart, never held.
  EXPECT_EQ(CountRows(RandomTable(names, ~0ULL, 9)), ~0ULL);
}

// A read table is held as its text: 300000 rows ran in 158 MB when
// every cell stood in memory, in 9 MB now.
TEST(TestTable, ManyRowsRunInLittleMemory) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers reserve far more address space than the limit";
#endif
  testing::ScratchDir dir;
  std::string table = "a[4] b[4] c0 s[4] c4\n";
  for (unsigned i = 0; i < 300000; ++i) {
    const unsigned a = i % 16, b = i / 16 % 16, c = i / 256 % 2;
    table += std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
             std::to_string((a + b + c) % 16) + " " + std::to_string((a + b + c) / 16) + "\n";
  }
  testing::WriteFile(dir.File("big.tbl"), table);
  const int status = testing::SystemWithin(
      "cd '" + dir.path() +
          "' && ulimit -v 80000 && '" GATESIM_BINARY "' -q -l '" GATESIM_EXAMPLES_DIR
          "/adder4/description.txt' -o out.txt -t big.tbl 2>err",
      60);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(testing::ReadFile(dir.File("err")),
            "gatesim: big.tbl: 300000 rows checked, 0 mismatched\n");
}

// The names of a report's suites, in order, as JUnit and as JSON give them.
std::vector<std::string> SuiteNames(const TestReport& report) {
  std::vector<std::string> names;
  const std::string xml = report.JUnitXml();
  const std::string mark = "<testsuite name=\"";
  for (std::size_t at = xml.find(mark); at != std::string::npos; at = xml.find(mark, at + 1)) {
    const std::size_t start = at + mark.size();
    names.push_back(xml.substr(start, xml.find('"', start) - start));
  }
  const nlohmann::json json = nlohmann::json::parse(report.Json());
  std::vector<std::string> json_names;
  for (const auto& test : json["tests"]) {
    json_names.push_back(test["name"]);
  }
  EXPECT_EQ(json_names, names);
  return names;
}

TEST(TestReport, SuitesHaveNamesOfTheirOwn) {
  TestReport report;
  const TestTable made = RandomTable({"i"}, 300, 1);
  const std::pair<const char*, const char*> kTests[] = {
      {"ref.txt", "random"},  {"ref.txt", "all"}, {"t.tbl", "table"},
      {"t.tbl (2)", "table"}, {"t.tbl", "table"}, {"ref.txt", "all"},
  };
  for (const auto& [name, kind] : kTests) {
    report.BeginTest(name, kind);
    ForEachRow(made, [&](const ConcreteRow& row) {
      RowVerdict verdict;
      verdict.row = &row;
      report.AddRow(made, verdict);
      return true;
    });
  }
  EXPECT_EQ(SuiteNames(report),
            (std::vector<std::string>{"ref.txt --test-random", "ref.txt --test-all", "t.tbl",
                                      "t.tbl (2)", "t.tbl (3)", "ref.txt --test-all (2)"}));
  // Made rows go by blocks of 256.
  const std::string xml = report.JUnitXml();
  EXPECT_NE(xml.find("<testcase classname=\"ref.txt --test-random\" name=\"rows 1-256\"/>"),
            std::string::npos);
  EXPECT_NE(xml.find("<testcase classname=\"ref.txt --test-random\" name=\"rows 257-300\"/>"),
            std::string::npos);
}

TEST(TestTable, NearestNamesComeByEditDistanceThenOrder) {
  EXPECT_EQ(NearestNames("Sum", {"s0", "Sum0", "sum", "Sum", "Y"}),
            (std::vector<std::string>{"Sum", "sum", "Sum0"}));
  EXPECT_EQ(NearestNames("a", {"b", "b", "c"}), (std::vector<std::string>{"b", "c"}));
  EXPECT_TRUE(NearestNames("a", {}).empty());
}

}  // namespace
}  // namespace gatesim
