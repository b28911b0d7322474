// The .bench importer: every gate type's records, ABC's LUTs against their
// tables, repeated inputs, the driving order, helper names, each error with
// its line, and tables that a failed import leaves alone.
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

// Feeds small .bench texts to the importer and checks the outcome in one of three ways: the tables
// against those of a hand-written description, the output lines of a run against computed or
// hand-worked ones, or the fault message against its exact text. Texts that should succeed go
// through Imported into fresh tables, and texts that should fail go through ImportFault. The two
// tests about what an import does to existing tables call ImportCircuitText directly, on tables
// already loaded and run. Each test builds its own tables and shares only constants and a
// comparison helper with the others, so their order does not matter.
constexpr const char* kPorts = "INPUT(a)\nINPUT(b)\nINPUT(c)\nOUTPUT(y)\n";
// The description records for the ports that kPorts declares, in the same order. Rows that add one
// gate to kPorts add that gate's records to this string, so a change to either constant needs the
// same change in the other.
constexpr const char* kDeclared = "<input id='a'/><input id='b'/><input id='c'/><output id='y'/>\n";

// Compares the import of text with the tables expected from description, where inputs lists the
// expected input names in order. A failure is reported at the line of the check in this helper,
// not at the caller's table row, so the text is printed first to show which row failed. The check
// is not fatal, and a caller's loop goes on to its remaining rows.
void ExpectImportGives(const std::string& text, CircuitFormat format,
                       const std::string& description, const std::vector<std::string>& inputs) {
  std::string shown;
  EXPECT_TRUE(testing::SameTables(Imported(text, format), Declared(description, inputs), shown))
      << text << "\n"
      << shown;
}

// Each row adds one gate line to kPorts and states the records it must become. NAND needs one
// record, because a not over several inputs inverts their and. NOR and XNOR have no such type, so
// a helper gate named after the output, y.or or y.xor, computes the plain function and a not
// inverts it. A gate without inputs is a constant: and gives 1, or gives 0. The helper goes away
// when one distinct input remains: XNOR(a, b, b) loses both b and is just a not of a.
TEST(BenchImport, EachGateTypeBecomesTheRecordsOfTheFourKnownTypes) {
  struct Case {
    const char* gate;
    // Holds the gate's records only, helper gates before the gate that reads them; the port
    // records are put in front when the row is checked.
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
    // The leading comment line and the blank line before the gate make each row also check that
    // the reader skips both.
    ExpectImportGives(std::string("# one gate\n") + kPorts + "\n" + c.gate + "\n",
                      CircuitFormat::kBench, kDeclared + c.records, {"a", "b", "c"});
  }
}

// Bit i of a LUT's constant is its output for the input combination i,
// the first input the least significant bit: checked on every combination
// of six inputs, repeated and ignored inputs included.
TEST(BenchImport, LutGatesComputeTheirTableOnEveryInput) {
  struct Case {
    // The number of digits must suit the number of inputs: n inputs need 2^n bits, so up to two
    // inputs take one digit, three take two and six take sixteen. The prefix may be 0x or 0X.
    const char* constant;
    std::string inputs;  // the letters of the inputs, in the LUT's order
  } cases[] = {
      {"0x0", ""},
      {"0x1", ""},
      {"0x1", "a"},
      {"0x2", "b"},
      {"0x0", "c"},
      {"0x3", "d"},
      {"0x8", "ab"},
      {"0xe", "ab"},
      {"0x6", "ab"},
      {"0x9", "ba"},
      {"0x7", "ab"},
      {"0x2", "ab"},
      {"0xc", "ab"},
      {"0x6", "aa"},
      {"0xe8", "abc"},
      {"0xca", "abc"},
      {"0x96", "abc"},
      {"0x7f", "aad"},
      {"0X6C", "abc"},
      {"0x8000", "abcd"},
      {"0x6996", "dcba"},
      {"0xfffe", "abcd"},
      {"0xe8e8e8e8", "abcde"},
      {"0x80000000", "abcde"},
      {"0x8000000000000000", "abcdef"},
      {"0xff00f0f0ccccaaaa", "abcdef"},
      {"0x0123456789abcdef", "fedcba"},
      {"0xdeadbeefcafef00d", "abcdef"},
      {"0x6996966996696996", "abcdef"},
      {"0xfffefffefffefffe", "abcdef"},
      {"0x00ff00ff00ff00fe", "aebfcd"},
  };
  for (const Case& c : cases) {
    std::string list;
    for (char input : c.inputs) list += std::string(list.empty() ? "" : ", ") + input;
    const std::string text =
        "INPUT(a)\nINPUT(b)\nINPUT(c)\nINPUT(d)\nINPUT(e)\nINPUT(f)\n"
        "OUTPUT(y)\ny = LUT " +
        std::string(c.constant) + " ( " + list + " )\n";
    // Base 16 accepts the 0x or 0X prefix, and the 64 bits of a six-input table just fit the type.
    const std::uint64_t table = std::stoull(c.constant, nullptr, 16);
    std::string expected;
    // k counts through all 64 settings of a to f, with a as bit 0 and f as bit 5, even when the
    // LUT reads fewer inputs. The lines for settings that differ only in an unread input must then
    // agree.
    for (std::size_t k = 0; k < 64; ++k) {
      std::size_t combination = 0;
      // Gathers the LUT's own combination number from k, placing the input at position p into bit
      // p. With inputs fedcba and k = 1, only a is 1; it stands at position 5, so the combination
      // is 32, and bit 32 of 0x0123456789abcdef is 1. With inputs aa the combination can only be 0
      // or 3, and 0x6 has a 0 in both places, so that LUT is constant 0.
      for (std::size_t p = 0; p < c.inputs.size(); ++p) {
        combination |= ((k >> (c.inputs[p] - 'a')) & 1) << p;
      }
      expected += ((table >> combination) & 1) ? "1\n" : "0\n";
    }
    NetworkTables tables = Imported(text, CircuitFormat::kBench);
    // The first name the most significant: vector k sets input a to bit 0 of k.
    EXPECT_EQ(testing::RunAllByName(tables, {"f", "e", "d", "c", "b", "a"}), expected) << text;
  }
}

// The smaller of the on-set's and the off-set's covers, an xor for a
// parity, and only the distinct inputs the table depends on.
TEST(BenchImport, LutGatesBecomeSmallCoversOfTheFilesNames) {
  // Two rows worked through: 0x7 over a, b is 0 only at combination 3, where both are 1, so
  // covering the off-set takes one product and the result is a single not. 0xca over a, b, c is 1
  // at combinations 1, 3, 6 and 7; the first two share a and !c, the last two share b and c, which
  // gives the products y.1 and y.2 joined by an or. An inverted input gets its own not gate, named
  // with a leading exclamation mark.
  struct Case {
    const char* gate;
    std::string records;
  } cases[] = {
      {"y = LUT 0x8 ( a, b )", Gate("and", {"a", "b"}, "y")},
      {"y = LUT 0xe ( a, b )", Gate("or", {"a", "b"}, "y")},
      {"y = LUT 0x7 ( a, b )", Gate("not", {"a", "b"}, "y")},
      {"y = LUT 0x1 ( a, b )", Gate("or", {"a", "b"}, "y.or") + Gate("not", {"y.or"}, "y")},
      {"y = LUT 0x6 ( a, b )", Gate("xor", {"a", "b"}, "y")},
      {"y = LUT 0x69 ( a, b, c )",
       Gate("xor", {"a", "b", "c"}, "y.xor") + Gate("not", {"y.xor"}, "y")},
      {"y = LUT 0x1 ( c )", Gate("not", {"c"}, "y")},
      {"y = LUT 0xa ( a, b )", Gate("and", {"a"}, "y")},
      {"y = LUT 0x7f ( a, a, c )", Gate("not", {"a", "c"}, "y")},
      {"y = LUT 0x1 ( )", Gate("and", {}, "y")},
      {"y = LUT 0x0 ( a )", Gate("or", {}, "y")},
      {"y = LUT 0xf ( a, b )", Gate("and", {}, "y")},
      {"y = LUT 0x2 ( a, b )", Gate("not", {"b"}, "!b") + Gate("and", {"a", "!b"}, "y")},
      {"y = LUT 0xe8 ( a, b, c )", Gate("and", {"a", "b"}, "y.1") + Gate("and", {"a", "c"}, "y.2") +
                                       Gate("and", {"b", "c"}, "y.3") +
                                       Gate("or", {"y.1", "y.2", "y.3"}, "y")},
      {"y = LUT 0xca ( a, b, c )", Gate("not", {"c"}, "!c") + Gate("and", {"a", "!c"}, "y.1") +
                                       Gate("and", {"b", "c"}, "y.2") +
                                       Gate("or", {"y.1", "y.2"}, "y")},
  };
  for (const Case& c : cases) {
    ExpectImportGives(std::string(kPorts) + c.gate + "\n", CircuitFormat::kBench,
                      kDeclared + c.records, {"a", "b", "c"});
  }
}

// A gate computes only once all its inputs are defined, and so does every
// gate of a LUT: an input the table depends on that is undefined leaves
// the output undefined, even where the others would decide it; an input
// it ignores does not.
TEST(BenchImport, AnUndefinedInputLeavesALutUndefinedWhenItsTableReadsIt) {
  // 0xc has bits 2 and 3 set, the combinations in which b is 1, so z equals b and does not depend
  // on a. 0x8 has only bit 3 set, so y is the and of both inputs.
  NetworkTables tables = Imported(
      "INPUT(a)\nINPUT(b)\nOUTPUT(y)\nOUTPUT(z)\ny = LUT 0x8 ( a, b )\nz = LUT 0xc ( a, b )\n",
      CircuitFormat::kBench);
  // An undefined output prints as -1, with nothing between the outputs. For 0x, b is undefined and
  // so are y and z, although a = 0 would settle an and. For x1, y is undefined but z is 1, which
  // prints as -11. For 11 both are 1.
  EXPECT_EQ(RunVectorText(tables, "0x\nx1\n11"), "-1-1\n-11\n11\n");
}

// Gates are placed in file order, but the drivers a gate still lacks go in just before it. The
// line for y comes first and needs m and n, and n itself needs m, so m, the two gates of n and
// then y are placed. k reads only an input and could go first, yet it stays behind y as in the
// file.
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

// The NOR needs a helper gate, but the file itself drives y.or and y.or_2, both on lines after the
// NOR, so the helper becomes y.or_3. A helper that took y.or would give that name two drivers.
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

// Line numbers count blank and comment lines too, as the DFF row shows. A name driven twice is
// reported at the later line, with the earlier one in brackets, and an output that nothing drives
// at its OUTPUT line. A loop is listed in the direction the signals flow: in the row with p, q and
// y the list starts at p, while the line given is that of y, the loop's first gate in the file. A
// file that declares nothing gets no line number.
TEST(BenchImport, FaultsNameTheFileAndLine) {
  struct Case {
    const char* text;
    // The whole message is compared, file name and line included, so a change of wording in the
    // importer needs the same change here.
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
      {"INPUT(a)\nOUTPUT(n)\nn = LUT 0x8000000000000000 ( a, a, a, a, a, a, a )\n",
       "f.bench:3: LUT takes at most 6 inputs, not 7"},
      {"INPUT(a)\nINPUT(b)\nINPUT(c)\nn = LUT 0x8 ( a, b, c )\n",
       "f.bench:4: a LUT of 3 inputs takes a constant of 2 hexadecimal digits from 0x00 to 0xff, "
       "not 0x8"},
      {"INPUT(a)\nINPUT(b)\nn = LUT 0x08 ( a, b )\n",
       "f.bench:3: a LUT of 2 inputs takes a constant of 1 hexadecimal digit from 0x0 to 0xf, "
       "not 0x08"},
      {"INPUT(a)\nn = LUT 0x4 ( a )\n",
       "f.bench:2: a LUT of 1 input takes a constant of 1 hexadecimal digit from 0x0 to 0x3, "
       "not 0x4"},
      {"n = LUT 0x2 ( )\n",
       "f.bench:1: a LUT of 0 inputs takes a constant of 1 hexadecimal digit from 0x0 to 0x1, "
       "not 0x2"},
      {"INPUT(a)\nINPUT(b)\nn = LUT 0xg ( a, b )\n",
       "f.bench:3: the LUT's constant '0xg' is not 0x followed by hexadecimal digits"},
      {"INPUT(a)\nINPUT(b)\nn = LUT 8 ( a, b )\n",
       "f.bench:3: the LUT's constant '8' is not 0x followed by hexadecimal digits"},
      {"INPUT(a)\nINPUT(b)\nn = LUT 0x ( a, b )\n",
       "f.bench:3: the LUT's constant '0x' is not 0x followed by hexadecimal digits"},
      {"INPUT(a)\nINPUT(b)\nn = LUT 0x8 a, b\n",
       "f.bench:3: syntax error: expected name = LUT 0x<hexadecimal digits> ( inputs )"},
      {"INPUT(a)\nINPUT(b)\nn = LUT ( a, b )\n",
       "f.bench:3: syntax error: expected name = LUT 0x<hexadecimal digits> ( inputs )"},
      {"INPUT(a)\nINPUT(b)\nn = LUT 0x8 ( a, b\n",
       "f.bench:3: syntax error: expected name = LUT 0x<hexadecimal digits> ( inputs )"},
      {"INPUT(a)\nINPUT(b)\nn = LUT 0x8 ( a, b ) c\n",
       "f.bench:3: syntax error: expected name = LUT 0x<hexadecimal digits> ( inputs )"},
      {"INPUT(a)\nn = LUT 0x8 ( a, , a )\n",
       "f.bench:2: syntax error: a name is missing in the list of inputs"},
      // Read though the table ignores it, as any gate's input is.
      {"INPUT(a)\nOUTPUT(n)\nn = LUT 0x2 ( a, b )\n",
       "f.bench:3: 'b' is used but neither driven nor declared as an input"},
      {"INPUT(a)\nOUTPUT(n)\nn = LUT 0xa ( a, b )\n",
       "f.bench:3: 'b' is used but neither driven nor declared as an input"},
      {"INPUT(a)\nn = LUT 0x2 ( a )\nn = LUT 0x1 ( a )\n",
       "f.bench:3: 'n' is driven twice (first at line 2)"},
      {"INPUT(a)\nOUTPUT(y)\ny = LUT 0x8 ( a, y )\n", "f.bench:3: combinational loop: 'y' -> 'y'"},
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

// The texts fail at different points: an unknown type after three good lines, a loop among gates
// that each read well, and an output found to have no driver only once the whole text is known. An
// importer that wrote to the tables while still reading would leave traces of the good lines.
TEST(BenchImport, AFailedImportLeavesTheTablesAsTheyWere) {
  NetworkTables tables = testing::Load(testing::kExampleDescription);
  // The run gives the signals values other than the -1 of a fresh load, so an import that reset a
  // signal before failing would show in the comparison.
  RunVectorText(tables, "110");
  // Taken after the run and before the first import. One copy serves all three texts, because each
  // failed import must hand the same tables on unchanged to the next.
  const std::string before = testing::Describe(tables);
  for (const char* text : {"INPUT(A)\nOUTPUT(Y)\nY = NOT(A)\nZ = FOO(A)\n",
                           "INPUT(A)\nOUTPUT(Y)\nY = AND(A, Y)\n", "INPUT(A)\nOUTPUT(Q)\n"}) {
    // A true result means a fault; a successful import gives false, as the next test requires.
    EXPECT_TRUE(ImportCircuitText(tables, text, CircuitFormat::kBench, "f.bench")) << text;
    EXPECT_EQ(testing::Describe(tables), before) << text;
  }
}

// Takes two sets of tables through the same load and run, then adds the same gate to one by an
// import and to the other by a description, and expects equal tables.
TEST(BenchImport, AnImportAddsToEarlierLoadsAsALoadWould) {
  NetworkTables imported = testing::Load(testing::kExampleDescription);
  RunVectorText(imported, "110");
  // Fatal, unlike the other checks, because comparing the tables says nothing once the import
  // itself has failed.
  ASSERT_FALSE(ImportCircuitText(imported, "INPUT(A)\nINPUT(C)\nOUTPUT(Z)\nZ = NAND(A, C)\n",
                                 CircuitFormat::kBench, "f.bench"));
  // A load sets every name it reads to -1, also over values a run left.
  NetworkTables loaded = testing::Load(testing::kExampleDescription);
  // B and M are not read by the second text and keep the values of this run, so both sides need
  // the same run before the gate is added.
  RunVectorText(loaded, "110");
  LoadDescriptionText(loaded, "<input id='C'/><output id='Z'/>" + Gate("not", {"A", "C"}, "Z"));
  // The import puts its own inputs after the earlier ones and does not merge repeats, so A,
  // declared by both texts, stands in the list twice.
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
  // Equal outputs show only that both forms agree; the fixed lines checked next also catch a fault
  // common to both.
  EXPECT_EQ(outputs, testing::RunAllByName(described, names));
  // Each vector gives two digits and a line end, so 18 characters cover the first six vectors. In
  // the second, 00001, only input 7 is 1: gates 10, 11 and 16 give 1 and gate 19 gives 0, so 22 is
  // 0 and 23 is 1.
  EXPECT_EQ(outputs.substr(0, 18), "00\n01\n00\n01\n00\n01\n") << "inputs 00000 to 00101";
}

}  // namespace
}  // namespace gatesim
