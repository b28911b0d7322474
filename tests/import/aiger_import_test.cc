// The AIGER importer: ASCII and binary files giving the same records,
// inverted and constant outputs, names from the symbol table, deltas of
// one to three bytes, and each error with its line.
#include <gtest/gtest.h>

#include "import_test_support.h"

namespace gatesim {
namespace {

using testing::Gate;
using testing::Imported;
using testing::ImportFault;

// n3 = a & !b; n4 = !n3 & !a; n5 = n4 & n4. Outputs: y = n3, !n4, constant
// 0 (named zero), constant 1, and input a.
constexpr const char* kAscii =
    "aag 5 2 0 5 3\n2\n4\n6\n9\n0\n1\n2\n6 5 2\n8 7 3\n10 8 8\n"
    "i0 a\ni1 b\no0 y\no2 zero\nc\nanything, even\ni0 x\n";
// The same gates in the binary form: inputs implicit, each AND two deltas.
const std::string kBinary = std::string("aig 5 2 0 5 3\n6\n9\n0\n1\n2\n") +
                            std::string("\x01\x03\x01\x04\x02\x00", 6) +
                            "i0 a\ni1 b\no0 y\no2 zero\nc\n";

std::string Expected() {
  return "<input id='a'/><input id='b'/><output id='y'/><output id='o1'/><output id='zero'/>"
         "<output id='o3'/><output id='o4'/>" +
         Gate("not", {"b"}, "!b") + Gate("and", {"a", "!b"}, "n3") + Gate("not", {"n3"}, "!n3") +
         Gate("not", {"a"}, "!a") + Gate("and", {"!n3", "!a"}, "n4") + Gate("and", {"n4"}, "n5") +
         Gate("and", {"n3"}, "y") + Gate("not", {"n4"}, "o1") + Gate("or", {}, "zero") +
         Gate("and", {}, "o3") + Gate("and", {"a"}, "o4");
}

TEST(AigerImport, AsciiAndBinaryGiveTheSameRecords) {
  for (const std::string& text : {std::string(kAscii), kBinary}) {
    std::string shown;
    EXPECT_TRUE(testing::SameTables(Imported(text, CircuitFormat::kAiger),
                                    testing::Declared(Expected(), {"a", "b"}), shown))
        << text.substr(0, 3) << "\n"
        << shown;
  }
}

TEST(AigerImport, InvertedAndConstantOutputsRun) {
  NetworkTables tables = Imported(kBinary, CircuitFormat::kAiger);
  // y = a & !b, !n4 = n3 | a, 0, 1, a; for a b = 00, 01, 10, 11.
  EXPECT_EQ(testing::RunAllByName(tables, {"a", "b"}), "00010\n00010\n11011\n01011\n");
}

TEST(AigerImport, DeltasOfSeveralBytesDecode) {
  // One AND of !i0 and i0 after `inputs` inputs: delta0 = lhs - 3 needs two
  // bytes for 70 inputs (139) and three for 20000 (39999).
  struct Case {
    std::size_t inputs;
    std::string delta0;
  } cases[] = {{70, "\x8b\x01"}, {20000, "\xbf\xb8\x02"}};
  for (const Case& c : cases) {
    // Built by appending: GCC 12 warns falsely about "text" + string at -O3.
    std::string lhs = std::to_string(2 * (c.inputs + 1));
    std::string header = std::string(" ").append(std::to_string(c.inputs + 1));
    header.append(" ").append(std::to_string(c.inputs)).append(" 0 1 1\n");
    std::string ascii = std::string("aag").append(header);
    for (std::size_t k = 1; k <= c.inputs; ++k) ascii += std::to_string(2 * k) + "\n";
    ascii += lhs + "\n" + lhs + " 3 2\n";
    std::string binary = std::string("aig").append(header).append(lhs).append("\n");
    binary.append(c.delta0).append("\x01");
    std::string shown;
    EXPECT_TRUE(testing::SameTables(Imported(binary, CircuitFormat::kAiger),
                                    Imported(ascii, CircuitFormat::kAiger), shown))
        << c.inputs << " inputs";
    NetworkTables tables = Imported(binary, CircuitFormat::kAiger);
    EXPECT_EQ(tables.GateList.at(1),
              (GateRecord{{"i0", "in"},
                          {"!i0", "in"},
                          {std::string("n").append(std::to_string(c.inputs + 1)), "out"},
                          {"typ", "and"}}));
  }
}

TEST(AigerImport, FaultsNameTheFileAndLine) {
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {"hello\n", "f.aig:1: not an AIGER file: the header starts with neither 'aag' nor 'aig'"},
      {"aag 1 1 0\n", "f.aig:1: the header holds M I L O A and at most B C J F"},
      {"aag 1 x 0 0 0\n", "f.aig:1: 'x' is not a number below 2^32"},
      {"aag 1 0 1 0 0\n2 3\n",
       "f.aig:1: the header declares 1 latch: latches are sequential "
       "elements; only combinational circuits can be imported"},
      {"aag 1 1 0 0 0 1\n2\n",
       "f.aig:1: the header declares 1 bad-state property; only plain "
       "combinational circuits can be imported"},
      {"aig 0 0 0 0 0 0 2\n",
       "f.aig:1: the header declares 2 invariant constraints; only plain "
       "combinational circuits can be imported"},
      {"aig 0 0 0 0 0 0 0 1 1\n",
       "f.aig:1: the header declares 1 justice property; only plain "
       "combinational circuits can be imported"},
      {"aig 3 1 0 0 1\n", "f.aig:1: M is 3, but a binary file needs M = I + L + A = 2"},
      {"aag 1 1 0 0 0\n", "f.aig:2: the file ends before the inputs"},
      {"aag 1 1 0 0 0\n3\n", "f.aig:2: literal 3 cannot be defined: it is inverted"},
      {"aag 2 1 0 1 1\n2\n4\n4 2 7\n", "f.aig:4: literal 7 is above 2M+1 = 5"},
      {"aag 2 1 0 0 1\n2\n2 2 2\n", "f.aig:3: variable 1 is defined twice (first at line 2)"},
      {"aag 3 1 0 1 1\n2\n4\n4 2 6\n",
       "f.aig:4: literal 6 refers to variable 3, which neither an input nor an AND gate defines"},
      {"aag 3 1 0 1 0\n2\n6\n",
       "f.aig:3: literal 6 refers to variable 3, which neither an input nor an AND gate defines"},
      {"aag 2 0 0 1 2\n4\n2 4 4\n4 2 2\n", "f.aig:3: combinational loop: 'n2' -> 'n1' -> 'n2'"},
      {"aig 2 1 0 0 1\n\x81",
       "f.aig:2: AND gate 0 (literal 4): the file ends or a delta runs over 5 bytes"},
      {std::string("aig 2 1 0 0 1\n\x05\x00", 16),
       "f.aig:2: AND gate 0 (literal 4): deltas 5 and 0 break lhs > rhs0 >= rhs1 >= 0"},
      // The first gate's delta 10 is a line feed: the second gate is on line 3.
      {std::string("aig 7 5 0 0 2\n\x0a\x00\x14\x00", 18),
       "f.aig:3: AND gate 1 (literal 14): deltas 20 and 0 break lhs > rhs0 >= rhs1 >= 0"},
      {"aag 1 1 0 0 0\n2\ni1 x\n",
       "f.aig:3: the symbol table names 'i1', which the file does "
       "not have"},
      {"aag 1 1 0 0 0\n2\nl0 x\n",
       "f.aig:3: the symbol table names 'l0', which the file does "
       "not have"},
      {"aag 1 1 0 0 0\n2\ni0\n",
       "f.aig:3: syntax error in the symbol table: expected i<k>, o<k> "
       "NAME or a line 'c'"},
      // A name given twice shows at the symbol lines, the later one first.
      {"aag 1 1 0 1 0\n2\n2\ni0 y\no0 y\n", "f.aig:5: 'y' is driven twice (first at line 4)"},
      {"aag 2 2 0 0 0\n2\n4\ni0 a\ni1 a\n", "f.aig:5: 'a' is driven twice (first at line 4)"},
      {"aig 2 2 0 0 0\ni0 a\ni1 a\n", "f.aig:3: 'a' is driven twice (first at line 2)"},
      {"aag 1 1 0 1 0\n2\n2\no0 a\ni0 a\n", "f.aig:5: 'a' is driven twice (first at line 4)"},
      // A cut file: every line up to the comment section ends with its line end.
      {"aag 3 2 0 1 1\n2\n4\n6\n6 4 2",
       "f.aig:5: the file ends inside this line (it has no line end)"},
      {"aag 1 1 0 0 0", "f.aig:1: the file ends inside this line (it has no line end)"},
      {"aag 1 1 0 1 0\n2\n3", "f.aig:3: the file ends inside this line (it has no line end)"},
      {"aig 1 1 0 1 0\n2", "f.aig:2: the file ends inside this line (it has no line end)"},
      {"aag 1 1 0 0 0\n2\ni0 ab", "f.aig:3: the file ends inside this line (it has no line end)"},
      {std::string("aig 3 1 0 0 2\n\x02\x01\x02\x01i0 a", 22),
       "f.aig:2: the file ends inside this line (it has no line end)"},
      {std::string("aig 3 1 0 0 2\n\x02\x01\x02", 17),
       "f.aig:2: AND gate 1 (literal 6): the file ends or a delta runs over 5 bytes"},
      {"aag 1 1 0 0 0\n2\ni0 \n", "f.aig:3: the symbol table gives 'i0' an empty name"},
      // Nothing declared, as in every format.
      {"", "f.aig: no inputs, outputs or gates declared: nothing to import"},
      {"aag 0 0 0 0 0\n", "f.aig: no inputs, outputs or gates declared: nothing to import"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ImportFault(c.text, CircuitFormat::kAiger), c.message) << c.text;
  }
}

TEST(AigerImport, TheCommentSectionMayBeCut) {
  NetworkTables whole = Imported(kAscii, CircuitFormat::kAiger);
  const std::string ascii = kAscii;
  for (std::size_t end : {ascii.find("\nc\n") + 2, ascii.find("\nc\n") + 8}) {
    std::string shown;
    EXPECT_TRUE(
        testing::SameTables(Imported(ascii.substr(0, end), CircuitFormat::kAiger), whole, shown))
        << end << "\n"
        << shown;
  }
}

}  // namespace
}  // namespace gatesim
