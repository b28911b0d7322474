/*
 * Checks the exact warnings that LintDescription gives for a description: position, wording and
 * order. Most tests go through Lint, which flattens the diagnostics into one string, so a single
 * comparison catches a missing, extra, moved or reworded warning. The bulk of the expectations
 * sits in a table that feeds one parameterized test. The tests after it call
 * NothingDeclaredWarning and FormatWarning directly, and run the command line in a scratch
 * directory to compare exit status, standard output and standard error.
 */
#include "diagnostics/description_lint.h"

#include <gtest/gtest.h>

#include "cli/command_runner.h"
#include "network/gate_types.h"
#include "test_support.h"

namespace gatesim {
namespace {

// Writes one "line:column: message" line per diagnostic, in the order LintDescription returns
// them. Nothing is sorted here, so that order is part of what the tests expect: in the table
// below, entries go by line, then column, then message text. A text without warnings gives an
// empty string.
std::string Lint(const std::string& text) {
  std::string lines;
  for (const Diagnostic& d : LintDescription(text)) {
    lines += std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + d.message + "\n";
  }
  return lines;
}

TEST(DescriptionLint, ExampleIsClean) { EXPECT_EQ(Lint(testing::kExampleDescription), ""); }

// The warning's list of types and the rules are the same list.
TEST(DescriptionLint, EveryTypeThatComputesIsClean) {
  for (std::string_view type : kGateTypeNames) {
    // The gate drives Y, so the output is not reported as undriven, and A needs no declaration
    // because no input is declared outside the gates. The line feed at the end matters too:
    // without it the last line would be reported as possibly cut off.
    std::string text = "<output id='Y'/><gate type='" + std::string(type) +
                       "'><input id='A'/><output id='Y'/></gate>\n";
    EXPECT_EQ(Lint(text), "") << type;
    // Ties the list of names to the lookup: a name added to kGateTypeNames that FindGateType does
    // not know fails here.
    EXPECT_TRUE(FindGateType(type)) << type;
  }
}

struct LintCase {
  // Becomes the last part of the test's name, so it has to be unique in the table and made of
  // characters GoogleTest accepts there, such as letters and digits.
  const char* name;
  const char* text;
  // The whole output expected from Lint, not an extract: a case that triggers two warnings has to
  // list both, each ending in a line feed.
  const char* warnings;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LintCase. Without it a parameter would be printed as raw bytes, which here are pointer values
// that tell a reader nothing.
void PrintTo(const LintCase& c, std::ostream* os) { *os << c.name; }

class LintCases : public ::testing::TestWithParam<LintCase> {};

TEST_P(LintCases, ReportsWhatReadsDifferentlyThanMeant) {
  // The description is added to the failure message because the compared strings hold only the
  // warnings.
  EXPECT_EQ(Lint(GetParam().text), GetParam().warnings) << GetParam().text;
}

// Columns count from 1 and mostly point at the '<' of an element: "<input id='a'/>" is 15
// characters, so a gate right after it is at 1:16. A missing line end is reported one past the
// last character. Values are found by counting, not by matching: after "<i" nine characters are
// passed over, the length of "nput id='". With "<input idxx='A'/>" those nine are "nput idxx", so
// the value starts at '=' and ends at the next quote, giving '='. With a single extra character it
// starts on the quote itself and is empty.
const LintCase kLintCases[] = {
    {"OneCharacterTooMany", "<input idx='A'/>\n",
     "1:1: the characters after '<i' are \"nput idx=\", not \"nput id='\": the value starts at a "
     "shifted position\n"
     "1:1: the value is empty: the element may have one character too many before it\n"},
    {"TwoCharactersTooMany", "<input idxx='A'/>\n",
     "1:1: the characters after '<i' are \"nput idxx\", not \"nput id='\": the value starts at a "
     "shifted position\n"
     "1:1: the value '=' starts with '=': the count before the value is off\n"},
    {"DoubleQuotes", "<output id=\"Y\"/>\n<input id='A'/>\n",
     "1:1: output 'Y\"/>\\n<input id=' is driven by no gate and given by no vector: it stays "
     "undefined\n"
     "1:1: the value 'Y\"/>\\n<input id=' runs over a line end and holds '<': its closing single "
     "quote is probably missing, and the elements in it are not read\n"
     "1:1: the value opens with a double quote where the format takes a single quote: it runs on "
     "to the next single quote\n"},
    {"UnknownTypeAndOtherCase",
     "<gate type='nand'><input id='a'/><output id='b'/></gate>\n"
     "<gate type='AND'><input id='b'/><output id='c'/></gate>\n",
     "1:1: gate type 'nand' is none of 'not', 'or', 'and', 'xor': the gate computes nothing\n"
     "2:1: gate type 'AND' differs from 'and' in letter case: the gate computes nothing\n"},
    {"GateWithoutOutputs", "<input id='a'/><gate type='or'>\n  <input id='a'/>\n</gate>\n",
     "1:16: this gate has no outputs: its result goes nowhere\n"},
    {"SignalNamedTyp",
     "<input id='typ'/><gate type='or'><input id='typ'/><output id='q'/></gate>\n",
     "1:34: a signal named 'typ' replaces the gate's type with its role\n"},
    {"CommentInsideGate",
     "<input id='a'/><gate type='or'><!-- note --><input id='a'/><output id='q'/></gate>\n",
     "1:32: '<!' inside a gate is read as an output of the gate, 10 characters on\n"
     "1:32: the value '><input id=' holds '<': the elements in it are not read\n"},
    {"EndsInsideValue", "<input id='a'/><output id='q",
     "1:16: the description ends inside the value of this element: it adds nothing\n"},
    {"EndsInsideGate", "<input id='a'/><gate type='or'><input id='a'/>",
     "1:16: the description ends inside this gate: the gate is not added\n"},
    {"UndrivenOutput", "<output id='Y'/><input id='a'/><output id='a'/>\n",
     "1:1: output 'Y' is driven by no gate and given by no vector: it stays undefined\n"},
    {"ReadBeforeItsDriver",
     "<input id='x'/>\n<gate type='not'><input id='y'/><output id='z'/></gate>\n"
     "<gate type='not'><input id='x'/><output id='y'/></gate>\n",
     "2:18: signal 'y' is driven only by a later gate: this gate reads the value the vector "
     "gives it (every gate input is an input name), and the later gate's result only where the "
     "vector leaves it undefined\n"},
    // A file that lists its inputs outside the gates: q is none of them and
    // nothing drives it (a plain description, such as the example, reads its
    // inputs inside gates and gets no such warning).
    {"ReadButDrivenByNothing",
     "<input id='a'/>\n<gate type='and'><input id='a'/><input id='q'/><output id='y'/></gate>\n",
     "2:33: signal 'q' is read here but no gate drives it and it is not declared outside gates: "
     "only the vector gives it a value, at the places its input elements add to the input list\n"},
    // The first pass swallows the first gate's input element (see
    // ReadButNeverDefined), so q is no input name and keeps its old value.
    {"ReadBeforeItsDriverAndNoInput",
     "<ga <otype='or'><input id='q'/><output id='z'/></gate>"
     "<gate type='not'><input id='z'/><output id='q'/></gate>\n",
     "1:1: the characters after '<g' are \"a <otype='\", not \"ate type='\": the value starts at "
     "a shifted position\n"
     "1:5: the characters after '<o' are \"type='or'>\", not \"utput id='\": the value starts at "
     "a shifted position\n"
     "1:5: the value '<input id=' holds '<': the elements in it are not read\n"
     "1:17: signal 'q' is driven only by a later gate: this gate reads the value it had before "
     "(from the previous vector)\n"},
    {"UnprintableNames", "<output id='\x1b[1mY'/><gate type='n\tot'><input id='a\xff'/></gate>\n",
     "1:1: output '\\x1b[1mY' is driven by no gate and given by no vector: it stays undefined\n"
     "1:21: gate type 'n\\tot' is none of 'not', 'or', 'and', 'xor': the gate computes nothing\n"
     "1:21: this gate has no outputs: its result goes nowhere\n"},
    // The first pass takes "<o" at column 5 as an element and swallows the
    // gate's input element in its value, so no vector gives q.
    // A closing quote left out: the value runs on to the next element's
    // quote, and the gate loses its output.
    {"MissingClosingQuote",
     "<output id='Y'/>\n<gate type='and'>\n<input id='A'/>\n<input id='B/>\n<output id='Y'/>\n"
     "</gate>\n",
     "1:1: output 'Y' is driven by no gate and given by no vector: it stays undefined\n"
     "2:1: this gate has no outputs: its result goes nowhere\n"
     "4:1: the value 'B/>\\n<output id=' runs over a line end and holds '<': its closing single "
     "quote is probably missing, and the elements in it are not read\n"},
    {"ValueHoldsAnElement", "<input id='A/><input id='B'/>\n",
     "1:1: the value 'A/><input id=' holds '<': the elements in it are not read\n"},
    // Double quotes all through: the first value runs to the end of the text.
    {"DoubleQuotesOnly", "<input id=\"A\"/>\n<output id=\"Y\"/>\n",
     "1:1: the description ends inside the value of this element: it adds nothing\n"
     "1:1: the value opens with a double quote where the format takes a single quote: it runs on "
     "to the next single quote\n"},
    {"ByteOrderMark", "\xEF\xBB\xBF<input id='A'/>\n",
     "1:1: the description starts with a UTF-8 byte order mark: it is passed over like other "
     "text outside elements\n"},
    {"NoFinalLineEnd", "<input id='A'/>\n<input id='B'/",
     "2:15: the last line has no line end: the description may be cut off\n"},
    {"NoFinalLineEndAfterAWholeElement", "<input id='A'/>",
     "1:16: the last line has no line end: the description may be cut off\n"},
    {"ReadButNeverDefined", "<ga <otype='or'><input id='q'/><output id='z'/></gate>\n",
     "1:1: the characters after '<g' are \"a <otype='\", not \"ate type='\": the value starts at "
     "a shifted position\n"
     "1:5: the characters after '<o' are \"type='or'>\", not \"utput id='\": the value starts at "
     "a shifted position\n"
     "1:5: the value '<input id=' holds '<': the elements in it are not read\n"
     "1:17: signal 'q' is read here but no gate drives it and no vector gives it\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LintCases, ::testing::ValuesIn(kLintCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The hint depends on how the path ends: "x.bench.txt" gets none although it contains ".bench",
// and neither does "bench", which has no dot. Both AIGER endings, .aag and .aig, give the same
// hint.
TEST(DescriptionLint, NothingDeclaredSuggestsImportForAnImportFormatsName) {
  const struct {
    const char* path;
    const char* warning;
  } cases[] = {
      {"c17.bench", "declares no inputs, outputs or gates; for an ISCAS .bench file use --import"},
      {"dir/x.aag", "declares no inputs, outputs or gates; for an AIGER file use --import"},
      {"x.aig", "declares no inputs, outputs or gates; for an AIGER file use --import"},
      {"x.blif", "declares no inputs, outputs or gates; for a BLIF file use --import"},
      {"x.bench.txt", "declares no inputs, outputs or gates"},
      {"bench", "declares no inputs, outputs or gates"},
      {"-", "declares no inputs, outputs or gates"},
  };
  for (const auto& c : cases) EXPECT_EQ(NothingDeclaredWarning(c.path), c.warning) << c.path;
}

// --load of a file that declares nothing (an import format's file, say)
// warns with or without -W, and still loads and runs as before.
TEST(DescriptionLint, ALoadThatDeclaresNothingIsWarnedAbout) {
  testing::ScratchDir dir;
  // Holds no '<', so reading it as a description finds no element and declares nothing, yet the
  // load itself succeeds.
  testing::WriteFile(dir.File("c17.bench"), "INPUT(a)\nOUTPUT(y)\ny = NOT(a)\n");
  testing::WriteFile(dir.File("c17.vec"), "0\n1\n");
  testing::WriteFile(dir.File("net.txt"), testing::kExampleDescription);
  // Used twice below, once by name and once as standard input, to show that the warning says
  // "standard input" where the argument was "-".
  testing::WriteFile(dir.File("empty.txt"), "");
  // The second case shows that -W does not repeat the warning. In the third, net.txt has already
  // declared a network when the empty loads follow, and both are still warned about: what counts
  // is what a load itself declares, not what the tables already hold.
  const struct {
    const char* args;
    const char* out;
    const char* err;
  } cases[] = {
      {"-l c17.bench -r c17.vec", "\n\n\n\n\n",
       "gatesim: c17.bench: warning: declares no inputs, outputs or gates; for an ISCAS .bench "
       "file use --import\n"},
      {"-W -l c17.bench", "",
       "gatesim: c17.bench: warning: declares no inputs, outputs or gates; for an ISCAS .bench "
       "file use --import\n"},
      {"-l net.txt -l empty.txt -l - <empty.txt", "",
       "gatesim: empty.txt: warning: declares no inputs, outputs or gates\n"
       "gatesim: standard input: warning: declares no inputs, outputs or gates\n"},
      {"-l net.txt -l net.txt", "", ""},  // a second load declares again
  };
  for (const auto& c : cases) {
    testing::Outcome run = testing::Gatesim(dir, c.args);
    // Declaring nothing is a warning and not an error, so the exit status stays 0 in these cases.
    EXPECT_EQ(run.status, 0) << c.args;
    EXPECT_EQ(run.out, c.out) << c.args;
    EXPECT_EQ(run.err, c.err) << c.args;
  }
}

TEST(DescriptionLint, FormatsLikeACompiler) {
  EXPECT_EQ(FormatWarning("net.txt", {3, 7, "text"}), "net.txt:3:7: warning: text");
  // A path with a space is put in single quotes, which keeps it apart from the position that
  // follows; a plain path is written as it is.
  EXPECT_EQ(FormatWarning("my net.txt", {1, 1, "text"}), "'my net.txt':1:1: warning: text");
}

}  // namespace
}  // namespace gatesim
