// The BLIF importer: covers as and/or/not networks (on-sets, off-sets,
// don't-cares, constants, repeated inputs), continued lines and comments,
// and each error with its line.
#include <gtest/gtest.h>

#include "import_test_support.h"

namespace gatesim {
namespace {

using testing::Gate;
using testing::Imported;
using testing::ImportFault;

constexpr const char* kModel = ".model m\n.inputs a b c\n.outputs y\n";
// Declares the ports of kModel in the description form, so that tables built from either can be
// equal. A port added to one belongs in the other too.
constexpr const char* kDeclared = "<input id='a'/><input id='b'/><input id='c'/><output id='y'/>\n";

// The expected records fix the gates as well as the truth table. For example, rows '11- 0' and
// '--0 0' make y 0 where a and b are both 1 or c is 0: y.1 is the and of a and b, !c inverts c,
// y.or joins the two and a not gives y. A row with one literal feeds the or without an and of its
// own. A gate without inputs is a constant: and gives 1, or gives 0.
TEST(BlifImport, CoversBecomeAndOrNotNetworks) {
  struct Case {
    const char* cover;
    std::string records;
  } cases[] = {
      {".names a b y\n11 1\n", Gate("and", {"a", "b"}, "y")},
      {".names a b y\n10 1\n", Gate("not", {"b"}, "!b") + Gate("and", {"a", "!b"}, "y")},
      {".names a b c y\n1-1 1\n", Gate("and", {"a", "c"}, "y")},
      {".names a y\n1 1\n", Gate("and", {"a"}, "y")},
      {".names a y\n0 1\n", Gate("not", {"a"}, "y")},
      // Off-set rows: the output is 0 where a row matches.
      {".names a b y\n11 0\n", Gate("not", {"a", "b"}, "y")},
      {".names a b y\n-1 0\n", Gate("not", {"b"}, "y")},
      {".names a b y\n0- 0\n", Gate("and", {"a"}, "y")},
      {".names a b c y\n11- 1\n--1 1\n",
       Gate("and", {"a", "b"}, "y.1") + Gate("or", {"y.1", "c"}, "y")},
      {".names a b c y\n11- 0\n--0 0\n", Gate("and", {"a", "b"}, "y.1") + Gate("not", {"c"}, "!c") +
                                             Gate("or", {"y.1", "!c"}, "y.or") +
                                             Gate("not", {"y.or"}, "y")},
      {".names a b y\n1- 1\n-1 1\n", Gate("or", {"a", "b"}, "y")},
      {".names a b y\n10 1\n01 1\n",
       Gate("not", {"b"}, "!b") + Gate("and", {"a", "!b"}, "y.1") + Gate("not", {"a"}, "!a") +
           Gate("and", {"!a", "b"}, "y.2") + Gate("or", {"y.1", "y.2"}, "y")},
      // Constant covers.
      {".names y\n1\n", Gate("and", {}, "y")},
      {".names y\n0\n", Gate("or", {}, "y")},
      {".names y\n", Gate("or", {}, "y")},
      {".names a b y\n", Gate("or", {}, "y")},
      {".names a b y\n11 1\n-- 1\n", Gate("and", {}, "y")},
      {".names a b y\n-- 0\n", Gate("or", {}, "y")},
      // A name twice in one cover, continued lines, comments.
      {".names a a y\n10 1\n", Gate("not", {"a"}, "!a") + Gate("and", {"a", "!a"}, "y")},
      {".names a a b y\n11- 1\n--1 1\n", Gate("and", {"a"}, "y.1") + Gate("or", {"y.1", "b"}, "y")},
      {"# cover\n.names a \\\n  b y  # ends here\n\n11 1\n", Gate("and", {"a", "b"}, "y")},
  };
  for (const Case& c : cases) {
    std::string shown;
    EXPECT_TRUE(testing::SameTables(
        Imported(std::string(kModel) + c.cover + ".end\n", CircuitFormat::kBlif),
        testing::Declared(kDeclared + c.records, {"a", "b", "c"}), shown))
        << c.cover << "\n"
        << shown;
  }
}

// The text has no .model line and still imports. A second .inputs line adds to the first: a and b
// come from the continued line, c from the next.
TEST(BlifImport, ModelLinesMayContinueAndRepeat) {
  std::string shown;
  EXPECT_TRUE(testing::SameTables(
      Imported(".inputs a \\\nb\n.inputs c\n.outputs y\n.names c y\n1 1\n.end\n",
               CircuitFormat::kBlif),
      testing::Declared(kDeclared + Gate("and", {"c"}, "y"), {"a", "b", "c"}), shown))
      << shown;
}

TEST(BlifImport, FaultsNameTheFileAndLine) {
  struct Case {
    const char* body;
    const char* message;
  } cases[] = {
      {".names a y\n1 1\n0 0\n",
       "f.blif:6: the cover mixes on-set rows (output 1) and off-set rows (output 0)"},
      {".latch a y\n",
       "f.blif:4: .latch is a sequential element: only combinational circuits can be imported"},
      {".subckt and2 A=a B=b Y=y\n",
       "f.blif:4: .subckt is not supported: only a flat model of .names covers can be imported"},
      {".gate and2 A=a B=b Y=y\n",
       "f.blif:4: .gate is not supported: only a flat model of .names covers can be imported"},
      {".clock a\n", "f.blif:4: unknown directive '.clock'"},
      {".names\n", "f.blif:4: .names needs at least its output"},
      {".names a b y\n1 1\n",
       "f.blif:5: the row '1' needs one of 0, 1, - for each of its 2 inputs"},
      {".names a y\n2 1\n", "f.blif:5: the row '2' needs one of 0, 1, - for its input"},
      {".names a y\n1 x\n", "f.blif:5: the output column must be 0 or 1"},
      {".names a y\n1 1 1\n",
       "f.blif:5: syntax error: a cover row is the input columns, a blank "
       "and the output column"},
      {".names y\n1 1\n",
       "f.blif:5: syntax error: a cover without inputs has rows of one "
       "column, 0 or 1"},
      {"11 1\n", "f.blif:4: syntax error: a cover row outside .names"},
      {".names a y\n1 1\n.end\n\n.model n\n",
       "f.blif:8: a second model: only one model can be imported"},
      {".model n\n", "f.blif:4: a second model: only one model can be imported"},
      {".names a y\n1 1\n.end\n\ny\n", "f.blif:8: text after .end, which closes the model"},
      {".names a y\n1 1\n.names b y\n1 1\n", "f.blif:6: 'y' is driven twice (first at line 4)"},
      {".names a b\n1 1\n", "f.blif:4: 'b' is driven twice (first at line 2)"},
      {".names a q y\n11 1\n.names y q\n0 1\n", "f.blif:4: combinational loop: 'q' -> 'y' -> 'q'"},
  };
  // The appended .end keeps a missing one from being the fault reported. ImportFault gives an
  // empty string on success, so a body that imports fails the comparison too.
  for (const Case& c : cases) {
    EXPECT_EQ(ImportFault(std::string(kModel) + c.body + ".end\n", CircuitFormat::kBlif), c.message)
        << c.body;
  }
}

TEST(BlifImport, AModelEndsWithEndAndDeclaresSomething) {
  struct Case {
    // Owns its characters, because the joined texts are temporaries that a pointer would outlive.
    std::string text;
    const char* message;
  } cases[] = {
      // A cut file shows by its missing .end, at the line where it would be.
      {std::string(kModel) + ".names a y\n1 1\n",
       "f.blif:6: the file ends before .end, which closes the model: it may be cut short"},
      {std::string(kModel) + ".names a",
       "f.blif:4: the file ends before .end, which closes the model: it may be cut short"},
      {"", "f.blif: no inputs, outputs or gates declared: nothing to import"},
      {"# nothing\n\n", "f.blif: no inputs, outputs or gates declared: nothing to import"},
      {".model m\n.end\n", "f.blif: no inputs, outputs or gates declared: nothing to import"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ImportFault(c.text, CircuitFormat::kBlif), c.message) << c.text;
  EXPECT_EQ(ImportFault(std::string(kModel) + ".names a y\n1 1\n.end", CircuitFormat::kBlif), "")
      << "the last line needs no line end";
}

// Yosys writes nets that nothing drives (`.names u d` with u never driven)
// and reads them back: they stay undefined, each named once in a warning
// at the first line that uses it.
TEST(BlifImport, NetsThatNothingDrivesStayUndefined) {
  const std::string text =
      std::string(kModel) + ".names u b d\n11 1\n.names a q y\n1- 1\n.names u z\n0 1\n.end\n";
  EXPECT_EQ(testing::ImportWarnings(text, CircuitFormat::kBlif),
            (std::vector<std::string>{
                "f.blif:4: 'u' is used but neither driven nor declared as an input: it stays "
                "undefined",
                "f.blif:6: 'q' is used but neither driven nor declared as an input: it stays "
                "undefined"}));
  NetworkTables tables = Imported(text, CircuitFormat::kBlif);
  EXPECT_EQ(tables.InputNames, (std::vector<std::string>{"a", "b", "c"}));
  // y follows a alone, as the '-' keeps q out of it. a is the most significant bit, so it is 0 in
  // the first four vectors and 1 in the last four.
  EXPECT_EQ(testing::RunAllByName(tables, {"a", "b", "c"}), "0\n0\n0\n0\n1\n1\n1\n1\n");
  for (const char* name : {"u", "q", "z"}) EXPECT_EQ(tables.Signals.at(name), kUndefined) << name;
  EXPECT_EQ(testing::ImportWarnings(".model m\n.outputs y\n.end\n", CircuitFormat::kBlif),
            std::vector<std::string>{"f.blif:2: 'y' is used but neither driven nor declared as "
                                     "an input: it stays undefined"});
}

}  // namespace
}  // namespace gatesim
