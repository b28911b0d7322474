// The .bench importer: every gate type's records, repeated inputs, the
// driving order, helper names, each error with its line, and tables that a
// failed import leaves alone.
#include <gtest/gtest.h>

#include "import_test_support.h"
#include "network/description_reader.h"
#include "run/vector_run.h"
#include "test_support.h"

namespace gatesim {
namespace {

using testing::Declared;
using testing::Gate;
using testing::Imported;
using testing::ImportFault;

constexpr const char* kPorts = "INPUT(a)\nINPUT(b)\nINPUT(c)\nOUTPUT(y)\n";
constexpr const char* kDeclared = "<input id='a'/><input id='b'/><input id='c'/><output id='y'/>\n";

void ExpectImportGives(const std::string& text, CircuitFormat format,
                       const std::string& description, const std::vector<std::string>& inputs) {
  std::string shown;
  EXPECT_TRUE(testing::SameTables(Imported(text, format), Declared(description, inputs), shown))
      << text << "\n"
      << shown;
}

TEST(BenchImport, EachGateTypeBecomesTheRecordsOfTheFourKnownTypes) {
  struct Case {
    const char* gate;
    std::string records;
  } cases[] = {
      {"y = AND(a, b)", Gate("and", {"a", "b"}, "y")},
      {"y = NAND(a, b, c)", Gate("not", {"a", "b", "c"}, "y")},
      {"y = OR(a, b)", Gate("or", {"a", "b"}, "y")},
      {"y = NOR(a, b)", Gate("or", {"a", "b"}, "y.or") + Gate("not", {"y.or"}, "y")},
      {"y = XOR(a, b, c)", Gate("xor", {"a", "b", "c"}, "y")},
      {"y = XNOR(a, b)", Gate("xor", {"a", "b"}, "y.xor") + Gate("not", {"y.xor"}, "y")},
      {"y = NOT(a)", Gate("not", {"a"}, "y")},
      {"y = BUF(a)", Gate("and", {"a"}, "y")},
      {"y = BUFF(a)", Gate("and", {"a"}, "y")},
      {"y = CONST0()", Gate("or", {}, "y")},
      {"y = CONST1( )", Gate("and", {}, "y")},
      // ABC's constants (write_bench -l) stand without parentheses.
      {"y = vdd", Gate("and", {}, "y")},
      {"y = gnd  # ABC", Gate("or", {}, "y")},
      {"y = GND", Gate("or", {}, "y")},
      {"y = nand(a, b)", Gate("not", {"a", "b"}, "y")},
      {"  y=Xor ( a ,b )   # blanks anywhere", Gate("xor", {"a", "b"}, "y")},
      // A record holds a name once: repeats merge, or cancel in pairs for parity.
      {"y = AND(a, b, a)", Gate("and", {"a", "b"}, "y")},
      {"y = NOR(a, a)", Gate("not", {"a"}, "y")},
      {"y = XOR(a, b, a)", Gate("xor", {"b"}, "y")},
      {"y = XOR(c, c)", Gate("xor", {}, "y")},
      {"y = XNOR(a, b, b)", Gate("not", {"a"}, "y")},
      {"y = XNOR(a, b, a, b)", Gate("xor", {}, "y.xor") + Gate("not", {"y.xor"}, "y")},
  };
  for (const Case& c : cases) {
    ExpectImportGives(std::string("# one gate\n") + kPorts + "\n" + c.gate + "\n",
                      CircuitFormat::kBench, kDeclared + c.records, {"a", "b", "c"});
  }
}

TEST(BenchImport, GatesFollowTheirDriversAndKeepFileOrderOtherwise) {
  ExpectImportGives(
      "INPUT(a)\nINPUT(b)\nOUTPUT(y)\nOUTPUT(k)\n"
      "y = AND(m, n)\nk = NOT(a)\nn = NOR(m, b)\nm = OR(a, b)\n",
      CircuitFormat::kBench,
      "<input id='a'/><input id='b'/><output id='y'/><output id='k'/>\n" +
          Gate("or", {"a", "b"}, "m") + Gate("or", {"m", "b"}, "n.or") +
          Gate("not", {"n.or"}, "n") + Gate("and", {"m", "n"}, "y") + Gate("not", {"a"}, "k"),
      {"a", "b"});
}

TEST(BenchImport, HelperNamesGiveWayToTheFilesNames) {
  ExpectImportGives(
      "INPUT(a)\nINPUT(b)\nOUTPUT(y)\nOUTPUT(y.or)\nOUTPUT(y.or_2)\n"
      "y = NOR(a, b)\ny.or = AND(a, b)\ny.or_2 = OR(a, b)\n",
      CircuitFormat::kBench,
      "<input id='a'/><input id='b'/><output id='y'/><output id='y.or'/><output id='y.or_2'/>\n" +
          Gate("or", {"a", "b"}, "y.or_3") + Gate("not", {"y.or_3"}, "y") +
          Gate("and", {"a", "b"}, "y.or") + Gate("or", {"a", "b"}, "y.or_2"),
      {"a", "b"});
}

TEST(BenchImport, FaultsNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"INPUT(a)\ny = FOO(a)\n", "f.bench:2: unknown gate type 'FOO'"},
      {"INPUT(a)\n\n# state\nq = DFF(a)\n",
       "f.bench:4: DFF is a sequential element: only combinational circuits can be imported"},
      {"INPUT(a\n",
       "f.bench:1: syntax error: expected INPUT(name), OUTPUT(name) or name = "
       "TYPE(inputs)"},
      {"INPUT(a)\ny = AND(a\n",
       "f.bench:2: syntax error: expected INPUT(name), OUTPUT(name) "
       "or name = TYPE(inputs)"},
      {"INPUT(a)\ny AND(a)\n",
       "f.bench:2: syntax error: expected INPUT(name), OUTPUT(name) or "
       "name = TYPE(inputs)"},
      {"WIRE(a)\n",
       "f.bench:1: syntax error: expected INPUT(name), OUTPUT(name) or name = "
       "TYPE(inputs)"},
      {"INPUT(a)\ny = AND(a,,a)\n",
       "f.bench:2: syntax error: a name is missing in the list of "
       "inputs"},
      {"INPUT(a)\ny = NOT(a, a)\n", "f.bench:2: NOT takes one input, not 2"},
      {"y = AND()\n", "f.bench:1: AND takes at least one input, not 0"},
      {"INPUT(a)\ny = CONST1(a)\n", "f.bench:2: CONST1 takes no inputs, not 1"},
      {"INPUT(a)\ny = NOT(a)\ny = BUF(a)\n", "f.bench:3: 'y' is driven twice (first at line 2)"},
      {"INPUT(a)\nINPUT(b)\na = NOT(b)\n", "f.bench:3: 'a' is driven twice (first at line 1)"},
      {"INPUT(a)\nINPUT(a)\n", "f.bench:2: 'a' is driven twice (first at line 1)"},
      {"INPUT(a)\ny = NOT(a)\nINPUT(y)\n", "f.bench:3: 'y' is driven twice (first at line 2)"},
      {"INPUT(a)\nINPUT(b)\nOUTPUT(n)\nn = LUT 0x2 ( a, b )\n",
       "f.bench:4: LUT gates are not supported (write the .bench without LUTs, e.g. in ABC after "
       "strash with write_bench -l)"},
      {"INPUT(a)\ny = vd\n",
       "f.bench:2: syntax error: expected INPUT(name), OUTPUT(name) or name = TYPE(inputs)"},
      {"INPUT(a)\ny = vdd(a)\n",
       "f.bench:2: VDD stands without parentheses, as ABC writes it (n = vdd)"},
      {"y = gnd ( )\nINPUT(a)\n",
       "f.bench:1: GND stands without parentheses, as ABC writes it (n = gnd)"},
      // Cut after the type: only ABC's constants stand without parentheses.
      {"INPUT(a)\ny = CONST1",
       "f.bench:2: syntax error: expected INPUT(name), OUTPUT(name) or name = TYPE(inputs)"},
      {"", "f.bench: no inputs, outputs or gates declared: nothing to import"},
      {"# c17\n\n   # only comments\n",
       "f.bench: no inputs, outputs or gates declared: nothing to import"},
      {"INPUT(a)\nOUTPUT(y)\ny = AND(a, b)\n",
       "f.bench:3: 'b' is used but neither driven nor declared as an input"},
      {"INPUT(a)\nOUTPUT(z)\n",
       "f.bench:2: 'z' is used but neither driven nor declared as an "
       "input"},
      {"INPUT(a)\nOUTPUT(y)\ny = AND(a, q)\np = NOT(y)\nq = BUF(p)\n",
       "f.bench:3: combinational loop: 'p' -> 'q' -> 'y' -> 'p'"},
      {"INPUT(a)\ny = AND(a, y)\n", "f.bench:2: combinational loop: 'y' -> 'y'"},
      {"INPUT(typ)\n",
       "f.bench:1: the name 'typ' cannot be a signal: it is the key of a gate's "
       "type"},
      {"INPUT(a)\ny = NOT(a'b)\n",
       "f.bench:2: the name 'a\\'b' holds a ', which no signal name "
       "may hold"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ImportFault(c.text, CircuitFormat::kBench), c.message) << c.text;
  }
}

TEST(BenchImport, AFailedImportLeavesTheTablesAsTheyWere) {
  NetworkTables tables = testing::Load(testing::kExampleDescription);
  RunVectorText(tables, "110");
  const std::string before = testing::Describe(tables);
  for (const char* text : {"INPUT(A)\nOUTPUT(Y)\nY = NOT(A)\nZ = FOO(A)\n",
                           "INPUT(A)\nOUTPUT(Y)\nY = AND(A, Y)\n", "INPUT(A)\nOUTPUT(Q)\n"}) {
    EXPECT_TRUE(ImportCircuitText(tables, text, CircuitFormat::kBench, "f.bench")) << text;
    EXPECT_EQ(testing::Describe(tables), before) << text;
  }
}

TEST(BenchImport, AnImportAddsToEarlierLoadsAsALoadWould) {
  NetworkTables imported = testing::Load(testing::kExampleDescription);
  RunVectorText(imported, "110");
  ASSERT_FALSE(ImportCircuitText(imported, "INPUT(A)\nINPUT(C)\nOUTPUT(Z)\nZ = NAND(A, C)\n",
                                 CircuitFormat::kBench, "f.bench"));
  // A load sets every name it reads to -1, also over values a run left.
  NetworkTables loaded = testing::Load(testing::kExampleDescription);
  RunVectorText(loaded, "110");
  LoadDescriptionText(loaded, "<input id='C'/><output id='Z'/>" + Gate("not", {"A", "C"}, "Z"));
  loaded.InputNames = {"A", "B", "M", "A", "C"};
  std::string shown;
  EXPECT_TRUE(testing::SameTables(imported, loaded, shown)) << shown;
}

TEST(BenchImport, RunsLikeTheSameGatesWrittenAsADescription) {
  // c17 of ISCAS-85, as a .bench file and as a description with the same
  // gates that declares only the primary inputs' positions.
  const std::string bench =
      "INPUT(1)\nINPUT(2)\nINPUT(3)\nINPUT(6)\nINPUT(7)\nOUTPUT(22)\nOUTPUT(23)\n"
      "10 = NAND(1, 3)\n11 = NAND(3, 6)\n16 = NAND(2, 11)\n19 = NAND(11, 7)\n"
      "22 = NAND(10, 16)\n23 = NAND(16, 19)\n";
  NetworkTables imported = Imported(bench, CircuitFormat::kBench);
  NetworkTables described = Declared(
      "<input id='1'/><input id='2'/><input id='3'/><input id='6'/><input id='7'/>"
      "<output id='22'/><output id='23'/>" +
          Gate("not", {"1", "3"}, "10") + Gate("not", {"3", "6"}, "11") +
          Gate("not", {"2", "11"}, "16") + Gate("not", {"11", "7"}, "19") +
          Gate("not", {"10", "16"}, "22") + Gate("not", {"16", "19"}, "23"),
      {"1", "2", "3", "6", "7"});
  std::vector<std::string> names = {"1", "2", "3", "6", "7"};
  std::string outputs = testing::RunAllByName(imported, names);
  EXPECT_EQ(outputs, testing::RunAllByName(described, names));
  EXPECT_EQ(outputs.substr(0, 18), "00\n01\n00\n01\n00\n01\n") << "inputs 00000 to 00101";
}

}  // namespace
}  // namespace gatesim
