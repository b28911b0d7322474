// End-to-end cases of `gatesim --import` and the vector-writing actions
// through real files.
#include <gtest/gtest.h>

#include "cli/command_runner.h"
#include "test_support.h"

namespace gatesim {
namespace {

using testing::FileExists;
using testing::Gatesim;
using testing::Outcome;
using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

// ISCAS-85 c17: five inputs, six NAND gates, two outputs.
constexpr const char* kC17 =
    "# c17\nINPUT(1)\nINPUT(2)\nINPUT(3)\nINPUT(6)\nINPUT(7)\nOUTPUT(22)\nOUTPUT(23)\n"
    "10 = NAND(1, 3)\n11 = NAND(3, 6)\n16 = NAND(2, 11)\n19 = NAND(11, 7)\n"
    "22 = NAND(10, 16)\n23 = NAND(16, 19)\n";

// Works out the expected lines from the NAND equations in C++, independently of the simulator.
// Line k belongs to the vector that spells k in binary, and holds output 22 followed by output 23.
// For k = 0 all four inner gates give 1, so both outputs are 0 and the line is "00".
std::string C17TruthTable() {
  auto nand = [](int a, int b) { return 1 - (a & b); };
  std::string lines;
  for (int k = 0; k < 32; ++k) {
    // Input 1 is the highest bit and input 7 the lowest, following the order of the INPUT lines.
    // For k = 5 (00101) only x3 and x7 are 1. Changing this order would no longer match the order
    // in which the exhaustive vectors are written.
    int x1 = k >> 4 & 1, x2 = k >> 3 & 1, x3 = k >> 2 & 1, x6 = k >> 1 & 1, x7 = k & 1;
    int n10 = nand(x1, x3), n11 = nand(x3, x6), n16 = nand(x2, n11), n19 = nand(n11, x7);
    lines += std::to_string(nand(n10, n16)) + std::to_string(nand(n16, n19)) + "\n";
  }
  return lines;
}

class ImportCommand : public ::testing::Test {
 protected:
  // Googletest builds a new fixture for each test, so each starts with its own directory and an
  // unchanged c17.bench.
  void SetUp() override { WriteFile(dir_.File("c17.bench"), kC17); }
  ScratchDir dir_;
};

TEST_F(ImportCommand, ImportAndExhaustiveVectorsGiveTheTruthTable) {
  // Actions are carried out in the order given: all.vec must be written before --run can read it.
  Outcome run = Gatesim(dir_, "--import c17.bench --exhaustive-vectors all.vec --run all.vec");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, C17TruthTable());
  // Without -o the output lines go to Vystup.txt as well as to standard output.
  EXPECT_EQ(ReadFile(dir_.File("Vystup.txt")), C17TruthTable());
  std::string vectors = ReadFile(dir_.File("all.vec"));
  EXPECT_EQ(vectors.substr(0, 18), "00000\n00001\n00010\n") << "one character per primary input";
  // 32 lines of five characters and a line end, less the last line end, make 191 bytes. A final
  // line end would give the run one more vector and so a 33rd output line.
  EXPECT_EQ(vectors.size(), 32u * 6 - 1);
}

TEST_F(ImportCommand, FormatComesFromTheNameOrFromFormat) {
  WriteFile(dir_.File("c17.txt"), kC17);
  WriteFile(dir_.File("inverter.txt"), ".inputs a\n.outputs y\n.names a y\n0 1\n.end\n");
  // Two vectors, since no line end follows the last one.
  WriteFile(dir_.File("v"), "0\n1");
  // Usage errors end with status 2, faults met while carrying out an action with status 1.
  Outcome unknown = Gatesim(dir_, "--import c17.txt -o out -r v");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("gatesim: --import c17.txt: the format is not known from the "
                             "file name; give --format bench, aiger or blif before it"),
            std::string::npos)
      << unknown.err;
  EXPECT_FALSE(FileExists(dir_.File("out"))) << "nothing runs after a usage error";
  EXPECT_EQ(Gatesim(dir_, "--format bench --import c17.txt --import c17.bench -d").status, 0)
      << "the format stays for the imports after it";
  // The first import passes thanks to bench; auto then goes back to judging by the name, which
  // fails for .txt, so the whole command gives 2.
  EXPECT_EQ(Gatesim(dir_, "--format bench --import c17.txt --format auto --import c17.txt").status,
            2);
  EXPECT_EQ(Gatesim(dir_, "--format verilog --import c17.txt").status, 2);
  Outcome blif = Gatesim(dir_, "-q --format blif --import inverter.txt -o out -r v");
  EXPECT_EQ(blif.status, 0) << blif.err;
  // The only row of the table, "0 1", makes y 1 when a is 0, and y is 0 otherwise. The vectors 0
  // and 1 therefore give 1 and 0.
  EXPECT_EQ(ReadFile(dir_.File("out")), "1\n0\n");
}

TEST_F(ImportCommand, AFaultInTheFileStopsTheCommandWithItsLine) {
  WriteFile(dir_.File("bad.bench"), "INPUT(a)\nOUTPUT(y)\n\ny = FOO(a)\n");
  WriteFile(dir_.File("a b.bench"), "INPUT(a)\nOUTPUT(y)\n\ny = FOO(a)\n");
  WriteFile(dir_.File("latch.aag"), "aag 2 1 1 0 0\n2\n4 2\n");
  WriteFile(dir_.File("v"), "0");
  WriteFile(dir_.File("empty.blif"), "# nothing\n");
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"bad.bench", "gatesim: bad.bench:4: unknown gate type 'FOO'\n"},
      {"latch.aag",
       "gatesim: latch.aag:1: the header declares 1 latch: latches are sequential "
       "elements; only combinational circuits can be imported\n"},
      {"missing.blif", "gatesim: missing.blif: No such file or directory\n"},
      {"'a b.bench'", "gatesim: 'a b.bench':4: unknown gate type 'FOO'\n"},
      {"empty.blif",
       "gatesim: empty.blif: no inputs, outputs or gates declared: nothing to import\n"},
  };
  // c.file is pasted into a shell command line, which is why the name with a space carries its own
  // quotes. The message shows the name quoted in the same way.
  for (const Case& c : cases) {
    Outcome run = Gatesim(dir_, std::string("--import ") + c.file + " -o out -r v");
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_EQ(run.err, c.message);
    EXPECT_FALSE(FileExists(dir_.File("out"))) << "later actions are not run";
  }
}

TEST_F(ImportCommand, RandomVectorsFollowCountAndSeed) {
  // One command line covers the settings and their reach: a.vec and b.vec share count 7 and seed
  // 3, while c.vec changes only the seed.
  Outcome run = Gatesim(dir_,
                        "--import c17.bench --count 7 --seed 3 --random-vectors a.vec "
                        "--random-vectors b.vec --seed 4 --random-vectors c.vec -q --run a.vec");
  EXPECT_EQ(run.status, 0) << run.err;
  std::string a = ReadFile(dir_.File("a.vec"));
  EXPECT_EQ(a.size(), 7u * 6 - 1);
  // Equal files also show that each write starts anew from the seed instead of going on where the
  // write before it stopped.
  EXPECT_EQ(ReadFile(dir_.File("b.vec")), a) << "settings stay for the writes after them";
  EXPECT_NE(ReadFile(dir_.File("c.vec")), a);
  // Each output line is two output characters and a line end, and here the last line keeps its
  // line end: 7 * 3 = 21 bytes.
  EXPECT_EQ(ReadFile(dir_.File("Vystup.txt")).size(), 7u * 3) << "seven vectors run";
  EXPECT_EQ(Gatesim(dir_, "--import c17.bench --random-vectors d.vec").status, 0);
  EXPECT_EQ(ReadFile(dir_.File("d.vec")).size(), 1000u * 6 - 1) << "1000 by default";
  // No count writes a file that a run reads as that many vectors: an empty
  // file is one vector.
  for (const char* bad : {"--count -1", "--count 1.5", "--seed x", "--count", "--count 0"}) {
    // A bare "--count" takes the next word, "--random-vectors", as its argument, which is not a
    // number. It is thus refused as a bad value, like the others.
    EXPECT_EQ(
        Gatesim(dir_, std::string("--import c17.bench ") + bad + " --random-vectors e.vec").status,
        2)
        << bad;
  }
}

TEST_F(ImportCommand, NoWriteReplacesTheImportedCircuit) {
  // A valid vector of five characters, so that in the -o case only the clash of names can stop the
  // run.
  WriteFile(dir_.File("v"), "00000");
  struct Case {
    const char* args;
    const char* message;
  } cases[] = {
      {"--import c17.bench --random-vectors c17.bench",
       "gatesim: c17.bench: Is both the vector file written and the circuit file; left as it "
       "was\n"},
      {"--import c17.bench --exhaustive-vectors ./c17.bench",
       "gatesim: ./c17.bench: Is both the vector file written and the circuit file; left as it "
       "was\n"},
      {"--import c17.bench -o c17.bench -r v",
       "gatesim: c17.bench: Is both the output file and the circuit file; left as it was\n"},
  };
  // "./c17.bench" names the same file in another spelling, so comparing the names as text would
  // not catch it.
  for (const Case& c : cases) {
    Outcome run = Gatesim(dir_, c.args);
    EXPECT_EQ(run.status, 1) << c.args;
    EXPECT_EQ(run.err, c.message);
    // Checked after every case, because the next one imports the same file again.
    EXPECT_EQ(ReadFile(dir_.File("c17.bench")), kC17);
  }
  // The shell opens the file as standard input. Even with the format given, '-' is refused as a
  // usage error.
  Outcome from_stdin = Gatesim(dir_, "--format bench --import - <c17.bench");
  EXPECT_EQ(from_stdin.status, 2);
  EXPECT_NE(from_stdin.err.find("--import cannot be '-'"), std::string::npos) << from_stdin.err;
}

TEST_F(ImportCommand, WarnsOfNetsThatNothingDrivesUnderW) {
  // Two nets lack a driver: z is a declared output, and u is read only by the table for d. The
  // output y just copies a.
  WriteFile(dir_.File("u.blif"),
            ".model m\n.inputs a\n.outputs y z\n.names u d\n0 1\n.names a y\n1 1\n.end\n");
  WriteFile(dir_.File("v"), "0\n1");
  Outcome quiet = Gatesim(dir_, "-q --import u.blif -o out -r v");
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  // An undefined output is written as -1, so "0-1" is y = 0 followed by z = -1.
  EXPECT_EQ(ReadFile(dir_.File("out")), "0-1\n1-1\n") << "z stays undefined";
  Outcome warned = Gatesim(dir_, "-q -W --import u.blif -o out -r v");
  EXPECT_EQ(warned.status, 0) << warned.err;
  EXPECT_EQ(warned.err,
            "u.blif:3: warning: 'z' is used but neither driven nor declared as an input: it stays "
            "undefined\n"
            "u.blif:4: warning: 'u' is used but neither driven nor declared as an input: it stays "
            "undefined\n");
}

TEST_F(ImportCommand, ExhaustiveVectorsRefuseTooManyInputs) {
  std::string wide;
  // 21 inputs are one more than the limit. A circuit of inputs alone is enough for a successful
  // import.
  for (int i = 0; i < 21; ++i) wide += "INPUT(i" + std::to_string(i) + ")\n";
  WriteFile(dir_.File("wide.bench"), wide);
  // Existing content shows that the refusal comes before the file is opened for writing;
  // truncating it first would lose "keep".
  WriteFile(dir_.File("all.vec"), "keep");
  Outcome run = Gatesim(dir_, "--import wide.bench --exhaustive-vectors all.vec");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "gatesim: all.vec: 21 inputs: exhaustive vectors are written for at most 20 inputs\n");
  EXPECT_EQ(ReadFile(dir_.File("all.vec")), "keep");
}

// At exactly the most inputs every vector is written: 2^20 lines of 20
// characters, the last without a line end.
TEST_F(ImportCommand, ExhaustiveVectorsAtTheMostInputsAreAllWritten) {
  std::string wide;
  for (int i = 0; i < 20; ++i) wide += "INPUT(i" + std::to_string(i) + ")\n";
  WriteFile(dir_.File("wide.bench"), wide);
  Outcome run = Gatesim(dir_, "--import wide.bench --exhaustive-vectors all.vec");
  // ASSERT ends the test here, since the size and content checks mean nothing after a failed
  // write.
  ASSERT_EQ(run.status, 0) << run.err;
  std::string all = ReadFile(dir_.File("all.vec"));
  // 1048576 lines of 21 bytes, less the last line end: 22020095 bytes.
  EXPECT_EQ(all.size(), (std::size_t{1} << 20) * 21 - 1);
  // The last input changes fastest, so the second vector ends in 1. Testing the ends through
  // EXPECT_TRUE also keeps a failure from printing the whole 22 MB string.
  EXPECT_TRUE(all.starts_with(std::string(20, '0') + "\n" + std::string(19, '0') + "1\n"));
  EXPECT_TRUE(all.ends_with("\n" + std::string(20, '1')));
}

}  // namespace
}  // namespace gatesim
