// --test through the command: one table grades differently built networks,
// a wrong one fails at its row and column, a table run is exactly the
// positional run of the vectors its rows stand for, and hostile tables and
// command lines are refused before anything runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "cli/command_runner.h"
#include "test_support.h"

namespace gatesim {
namespace {

using testing::Gatesim;
using testing::Outcome;
using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

constexpr const char* kTable = "'" GATESIM_EXAMPLES_DIR "/adder4/table.txt'";

// The same 4-bit adder built another way: 3-input parity for the sum and a
// majority of NANDs for the carry, as an ISCAS .bench circuit.
std::string BenchAdder(const std::string& carry_gate = "NAND") {
  std::string text = "# a 4-bit adder\n";
  for (int i = 0; i < 4; ++i) text += "INPUT(a" + std::to_string(i) + ")\n";
  for (int i = 0; i < 4; ++i) text += "INPUT(b" + std::to_string(i) + ")\n";
  text += "INPUT(c0)\n";
  for (int i = 0; i < 4; ++i) text += "OUTPUT(s" + std::to_string(i) + ")\n";
  text += "OUTPUT(c4)\n";
  for (int i = 0; i < 4; ++i) {
    const std::string a = "a" + std::to_string(i), b = "b" + std::to_string(i),
                      c = "c" + std::to_string(i), n = std::to_string(i);
    text += "s" + n + " = XOR(" + a + ", " + b + ", " + c + ")\n";
    text += "x" + n + " = NAND(" + a + ", " + b + ")\n";
    text += "y" + n + " = " + carry_gate + "(" + a + ", " + c + ")\n";
    text += "z" + n + " = NAND(" + b + ", " + c + ")\n";
    text += "c" + std::to_string(i + 1) + " = NAND(x" + n + ", y" + n + ", z" + n + ")\n";
  }
  return text;
}

TEST(TestCommand, OneTableGradesDifferentlyBuiltAdders) {
  ScratchDir dir;
  WriteFile(dir.File("adder.bench"), BenchAdder());
  const std::string expected = ReadFile(GATESIM_EXAMPLES_DIR "/adder4/expected.txt");
  for (const std::string network :
       {"-l '" GATESIM_EXAMPLES_DIR "/adder4/description.txt'", "--import adder.bench"}) {
    Outcome run = Gatesim(dir, "-q " + network + " -o sums.txt --test " + kTable);
    EXPECT_EQ(run.status, 0) << network << "\n" << run.err;
    EXPECT_EQ(run.err, "gatesim: " GATESIM_EXAMPLES_DIR
                       "/adder4/table.txt: 512 rows checked, 0 mismatched\n");
    // The sums of the positional example, less its vector at the end.
    EXPECT_EQ(ReadFile(dir.File("sums.txt")), expected.substr(0, 512 * 6)) << network;
  }
}

TEST(TestCommand, AWrongAdderFailsAtItsRowAndColumn) {
  ScratchDir dir;
  WriteFile(dir.File("wrong.bench"), BenchAdder("OR"));
  Outcome run = Gatesim(dir, "-q --import wrong.bench --test " + std::string(kTable));
  EXPECT_EQ(run.status, 3);
  const std::string table = GATESIM_EXAMPLES_DIR "/adder4/table.txt";
  // With a0 = c0 = 0 the OR gives 0, so the carry NAND makes c1 = 1 at once.
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
            table + ":4: row 1 (a=0 b=0 c0=0): output 's' expected 0000 (0), got 1010 (10)");
  EXPECT_NE(run.err.find("\ngatesim: " + table + ": 512 rows checked, "), std::string::npos);
  // An input name with a blank or '=' is quoted, so that its value reads as
  // its own.
  WriteFile(dir.File("my net.txt"),
            "<output id='my out'/>\n<gate type='xor'>\n<input id='my in'/>\n<input id='a=1'/>\n"
            "<output id='my out'/>\n</gate>\n");
  WriteFile(dir.File("blanks.tbl"), "'my in' a=1 'my out'\n0 0 1\n");
  Outcome blanks = Gatesim(dir, "-q -l 'my net.txt' -t blanks.tbl");
  EXPECT_EQ(blanks.status, 3);
  EXPECT_EQ(blanks.err.substr(0, blanks.err.find('\n')),
            "blanks.tbl:2: row 1 ('my in'=0 'a=1'=0): output 'my out' expected 1, got 0");
}

// A table row of * in every input column is the exhaustive test: it gives
// exactly the lines of the run of --exhaustive-vectors (2^17 rows, so the
// vectors reach the run in several pieces of a megabyte).
TEST(TestCommand, ARowOfStarsIsTheExhaustiveRun) {
  ScratchDir dir;
  std::string bench, header;
  for (int i = 0; i < 17; ++i) {
    bench += "INPUT(i" + std::to_string(i) + ")\n";
    header += "i" + std::to_string(i) + " ";
  }
  bench += "OUTPUT(y)\nOUTPUT(z)\ny = XOR(i0, i5, i16)\nz = NAND(i3, i7, i12)\n";
  WriteFile(dir.File("w.bench"), bench);
  WriteFile(dir.File("all.tbl"),
            header + "z\n" + "* * * * * * * * * * * * * * * * * (!(i3&i7&i12))\n");
  Outcome by_name = Gatesim(dir, "-q --import w.bench -o t.out -t all.tbl");
  EXPECT_EQ(by_name.status, 0) << by_name.err;
  Outcome by_place =
      Gatesim(dir, "-q --import w.bench --exhaustive-vectors all.vec -o v.out -r all.vec");
  EXPECT_EQ(by_place.status, 0) << by_place.err;
  const std::string lines = ReadFile(dir.File("t.out"));
  EXPECT_EQ(lines.size(), (1u << 17) * 3);
  EXPECT_TRUE(lines == ReadFile(dir.File("v.out")));
}

// A random network: `inputs` primary inputs, then gates over any signal
// before them, the last few signals as outputs.
std::string RandomDescription(std::mt19937& random, int inputs, int gates, int outputs) {
  static const char* const kTypes[] = {"and", "or", "xor", "not"};
  std::vector<std::string> signals;
  for (int i = 0; i < inputs; ++i) signals.push_back("i" + std::to_string(i));
  std::string gate_text;
  for (int g = 0; g < gates; ++g) {
    gate_text += std::string("<gate type='") + kTypes[random() % 4] + "'>\n";
    const int arity = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < arity; ++k) {
      gate_text += "<input id='" + signals[random() % signals.size()] + "'/>\n";
    }
    signals.push_back("g" + std::to_string(g));
    gate_text += "<output id='" + signals.back() + "'/>\n</gate>\n";
  }
  std::string text;
  for (int o = 0; o < outputs; ++o) {
    text += "<output id='" + signals[signals.size() - 1 - static_cast<std::size_t>(o)] + "'/>\n";
  }
  return text + gate_text;
}

TEST(TestCommand, ATableRunIsThePositionalRunOfItsVectors) {
  std::mt19937 random(20);
  for (int round = 0; round < 25; ++round) {
    ScratchDir dir;
    const std::string description = RandomDescription(random, 4, 6, 3);
    WriteFile(dir.File("net.txt"), description);
    NetworkTables tables = testing::Load(description);
    // Input columns: a random choice of the input names (some unset); output
    // columns: a random choice of the outputs.
    std::vector<std::string> inputs, outputs;
    for (std::string_view name : tables.InputNames) {
      if (random() % 3 != 0 && std::find(inputs.begin(), inputs.end(), name) == inputs.end() &&
          !std::count(tables.OutputNames.begin(), tables.OutputNames.end(), name)) {
        inputs.emplace_back(name);
      }
    }
    for (std::string_view name : tables.OutputNames) {
      if (random() % 2 == 0 && std::find(outputs.begin(), outputs.end(), name) == outputs.end()) {
        outputs.emplace_back(name);
      }
    }
    std::string table, vectors, expected;
    for (const std::string& name : inputs) table += name + " ";
    for (const std::string& name : outputs) table += "=" + name + " ";
    table += "\n";
    const int rows = 1 + static_cast<int>(random() % 12);
    std::size_t vector_count = 0;
    for (int r = 0; r < rows; ++r) {
      // An input is 0, 1, x, or now and then * (every value: the row
      // stands for one row per combination, the first * most significant).
      std::map<std::string, std::string, std::less<>> value, expect;
      std::vector<std::string> repeated;
      for (const std::string& name : inputs) {
        value[name] =
            random() % 8 == 0 && repeated.size() < 2 ? "*" : std::string(1, "01x"[random() % 3]);
        if (value[name] == "*") repeated.push_back(name);
      }
      for (const std::string& name : outputs) {
        static const char* const kExpected[] = {"0", "1", "x", "-1", "0", "1"};
        expect[name] = kExpected[random() % 6];
      }
      for (const std::string& name : inputs) table += value[name] + " ";
      for (const std::string& name : outputs) table += expect[name] + " ";
      table += "\n";
      for (std::size_t combination = 0; combination < (1u << repeated.size()); ++combination) {
        for (std::size_t k = 0; k < repeated.size(); ++k) {
          value[repeated[k]] = (combination >> (repeated.size() - 1 - k) & 1) != 0 ? "1" : "0";
        }
        if (vector_count++ > 0) vectors += "\n", expected += "\n";
        for (std::string_view name : tables.InputNames) {
          auto found = value.find(name);
          vectors += found == value.end() ? "x" : found->second;
        }
        for (std::string_view name : tables.OutputNames) {
          auto found = expect.find(name);
          expected += found == expect.end() ? "x" : found->second;
        }
      }
    }
    WriteFile(dir.File("t.tbl"), table);
    WriteFile(dir.File("v.vec"), vectors);
    WriteFile(dir.File("e.exp"), expected + "\n");
    Outcome by_name = Gatesim(dir, "-l net.txt -o t.out --test t.tbl");
    Outcome by_place = Gatesim(dir, "-l net.txt -o v.out -e e.exp -r v.vec");
    SCOPED_TRACE(description + "\n" + table);
    EXPECT_EQ(by_name.status, by_place.status) << by_name.err << by_place.err;
    EXPECT_EQ(by_name.out, by_place.out);
    EXPECT_EQ(ReadFile(dir.File("t.out")), ReadFile(dir.File("v.out")));
    // One mismatch line per failing column: at least one per failing vector.
    EXPECT_EQ(by_name.status == 3, by_name.err.find(": output '") != std::string::npos);
  }
}

TEST(TestCommand, HostileTablesAndCommandLinesRunNothing) {
  ScratchDir dir;
  WriteFile(dir.File("P"), testing::kExampleDescription);
  WriteFile(dir.File("ok.tbl"), "A B =Y\n1 1 0\n");
  WriteFile(dir.File("cut.tbl"), "A B =Y\n1 1 0\n0 1");
  WriteFile(dir.File("my net.txt"),
            "<output id='my out'/>\n<gate type='not'>\n"
            "<input id='my in'/>\n<output id='my out'/>\n</gate>\n");
  WriteFile(dir.File("blanks.tbl"), "'my in' 'my out'\n0 1\n1 0\n");
  WriteFile(dir.File("inputs.tbl"), "A B\n1 1\n");
  WriteFile(dir.File("v.vec"), "11\n");
  const struct {
    std::string args;
    int status;
    std::string err;  // its first line
  } kCases[] = {
      {"-l P -t cut.tbl", 1, "gatesim: cut.tbl:3:4: the row has 2 values for 3 columns"},
      {"-l P -t /dev/null", 1,
       "gatesim: /dev/null:1:1: the table has no header (a line naming its columns)"},
      {"-l P -o ok.tbl -t ok.tbl", 1,
       "gatesim: ok.tbl: Is both the output file and the test table; left as it was"},
      {"-l P -t ok.tbl -o x.out", 2,
       "gatesim: --output x.out stands after the last --run or --test and applies to no run"},
      // A test checks its rows in memory: its output lines may go anywhere.
      {"-l P -o - -t ok.tbl", 0, "gatesim: ok.tbl: 1 row checked, 0 mismatched"},
      {"-l P -e ok.tbl -t ok.tbl", 2,
       "gatesim: --test ok.tbl: --expect ok.tbl is in force, but a test table checks its own run "
       "(give --expect '' before it)"},
      {"-l - -t - <P", 2, "gatesim: standard input ('-') can be read only once"},
      {"-l P -o /dev/null -t ok.tbl", 0, "gatesim: ok.tbl: 1 row checked, 0 mismatched"},
      {"-l P -t - <ok.tbl", 0, "gatesim: standard input: 1 row checked, 0 mismatched"},
      {"-l P -t ok.tbl", 0, "gatesim: ok.tbl: 1 row checked, 0 mismatched"},
      {"-l P -t ok.tbl --report ok.tbl", 1,
       "gatesim: ok.tbl: Is both the report file and the test table of an earlier run; left as it "
       "was"},
      {"--report out.txt -l P -o out.txt -t ok.tbl", 1,
       "gatesim: out.txt: Is both the report file and the output file; left as it was"},
      {"-l P -t ok.tbl --report-format xml --report r", 2,
       "gatesim: invalid argument 'xml' for '--report-format' (junit or json)"},
      {"-l P -t ok.tbl --report-format json", 2,
       "gatesim: --report-format 'json' needs --report FILE"},
      {"-l P -t ok.tbl --report -", 2,
       "gatesim: --report cannot be '-' (standard input or output)"},
      {"-l P -t ok.tbl --report .", 1, "gatesim: .: Is a directory"},
      {"-l P -t ok.tbl --report no/such/r.xml", 1,
       "gatesim: no/such/r.xml: No such file or directory"},
      {"-l 'my net.txt' -t blanks.tbl", 0, "gatesim: blanks.tbl: 2 rows checked, 0 mismatched"},
      // A test that checks nothing, or a report of no test, would pass
      // whatever the network does.
      {"-l P -t inputs.tbl", 1,
       "gatesim: inputs.tbl: the table has no output column and no --reference is in force: the "
       "test would check nothing"},
      {"-l P -r v.vec --report r.xml", 2,
       "gatesim: --report r.xml: the command has no --test, --test-all, --test-random or --prove "
       "to "
       "report on"},
      {"-l P -t ok.tbl --report ''", 2, "gatesim: --report needs a file name, not ''"},
      // Written whole after the last action, the report would wipe out what
      // went before it.
      {"-l P -t ok.tbl -d --report /dev/stdout", 1,
       "gatesim: /dev/stdout: Is both the report file and the dump on standard output; left as "
       "it was"},
      {"-l P --random-vectors r.vec -t ok.tbl --report r.vec", 1,
       "gatesim: r.vec: Is both the report file and the vector file written; left as it was"},
      {"-l P -t ok.tbl --report /dev/stderr", 1,
       "gatesim: /dev/stderr: Is both the report file and the messages on standard error; left "
       "as it was"},
  };
  for (const auto& test : kCases) {
    std::remove(dir.File("Vystup.txt").c_str());
    Outcome run = Gatesim(dir, "-q " + test.args);
    EXPECT_EQ(run.status, test.status) << test.args << "\n" << run.err;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), test.err) << test.args;
    // A test writes an output file only where --output names one.
    EXPECT_FALSE(testing::FileExists(dir.File("Vystup.txt"))) << test.args;
  }
  // A FIFO gives the table once; as a report it is refused before the run,
  // rather than waiting for a reader.
  ASSERT_EQ(::mkfifo(dir.File("rf").c_str(), 0600), 0);
  Outcome fifo_report = Gatesim(dir, "-q -l P -t ok.tbl --report rf");
  EXPECT_EQ(fifo_report.status, 1);
  EXPECT_EQ(fifo_report.err,
            "gatesim: rf: Is a pipe or FIFO; a report is written whole into a regular file\n");
  testing::FifoWriter fifo(dir.File("ff"), "A B =Y\n0 0 1\n");
  Outcome run = Gatesim(dir, "-q -l P -o out.txt -t ff");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir.File("out.txt")), "1\n");
}

// A command that ends before its last action (an error, Ctrl-C, a refusal
// of its files) leaves no report: an earlier report must not stand for it.
// A usage error changes no file.
TEST(TestCommand, ACommandThatEndsEarlyLeavesNoReport) {
  ScratchDir dir;
  WriteFile(dir.File("P"), testing::kExampleDescription);
  WriteFile(dir.File("ok.tbl"), "A B =Y\n1 1 0\n");
  const std::string earlier = ReadFile(GATESIM_EXAMPLES_DIR "/adder4/table.txt");
  // A report that replaces an earlier one keeps its permissions.
  WriteFile(dir.File("r.xml"), earlier);
  ASSERT_EQ(::chmod(dir.File("r.xml").c_str(), 0600), 0);
  Outcome passed = Gatesim(dir, "-q -l P -t ok.tbl --report r.xml");
  EXPECT_EQ(passed.status, 0) << passed.err;
  struct stat info {};
  ASSERT_EQ(::stat(dir.File("r.xml").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600U);
  WriteFile(dir.File("r.xml"), earlier);
  Outcome failed = Gatesim(dir, "-q -l P -t ok.tbl -l missing.txt --report r.xml");
  EXPECT_EQ(failed.status, 1) << failed.err;
  EXPECT_FALSE(testing::FileExists(dir.File("r.xml")));
  WriteFile(dir.File("r.xml"), earlier);
  Outcome refused = Gatesim(dir, "-q -l P -o P -t ok.tbl --report r.xml");
  EXPECT_EQ(refused.status, 1) << refused.err;
  EXPECT_FALSE(testing::FileExists(dir.File("r.xml")));
  EXPECT_EQ(ReadFile(dir.File("P")), testing::kExampleDescription);
  WriteFile(dir.File("r.xml"), earlier);
  Outcome usage = Gatesim(dir, "-q -l P -t ok.tbl --report r.xml --count x");
  EXPECT_EQ(usage.status, 2) << usage.err;
  EXPECT_EQ(ReadFile(dir.File("r.xml")), earlier);

  // Ctrl-C while the command waits for its table from a FIFO no one writes.
  WriteFile(dir.File("r.xml"), earlier);
  ASSERT_EQ(::mkfifo(dir.File("ff").c_str(), 0600), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    const int err = ::open("err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(err, STDERR_FILENO);
    const char* args[] = {"gatesim", "-q", "-l", "P", "-t", "ff", "--report", "r.xml", nullptr};
    ::execv(GATESIM_BINARY, const_cast<char* const*>(args));
    ::_exit(127);
  }
  const auto deadline = testing::DeadlineIn(20);
  while (testing::FileExists(dir.File("r.xml")) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const bool emptied = !testing::FileExists(dir.File("r.xml"));
  ::kill(child, SIGINT);
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) != child) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(emptied) << "the earlier report still stood while the command waited";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
  EXPECT_FALSE(testing::FileExists(dir.File("r.xml")));
}

constexpr const char* kImportFixtures = GATESIM_EXAMPLES_DIR "/../tests/import/fixtures/";
constexpr const char* kDocFixtures = GATESIM_EXAMPLES_DIR "/../tests/docs/fixtures/";

TEST(ReferenceCommand, EveryImportFormatPassesAgainstItself) {
  ScratchDir dir;
  for (const char* fixture : {"adder.bench", "mix.bench", "ports.abc.bench", "adder.aag", "mix.aig",
                              "ports.aag", "adder.abc.blif", "adder.sop.blif", "mix.yosys.blif",
                              "ports.yosys.blif", "undriven.yosys.blif"}) {
    const std::string file = "'" + std::string(kImportFixtures) + fixture + "'";
    Outcome run = Gatesim(dir, "-q --import " + file + " --reference " + file +
                                   " --test-all --seed 7 --test-random 200");
    EXPECT_EQ(run.status, 0) << fixture << "\n" << run.err;
    EXPECT_NE(run.err.find(" 200 rows checked, 0 mismatched\n"), std::string::npos) << run.err;
  }
  // A description against the same network imported: by name, whatever the
  // vector layout.
  WriteFile(dir.File("adder.bench"), BenchAdder());
  Outcome run = Gatesim(dir, "-q -l '" GATESIM_EXAMPLES_DIR
                             "/adder4/description.txt' --reference adder.bench --test-all");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "gatesim: adder.bench: 512 rows checked, 0 mismatched\n");
}

// The first gate of `type` in a .bench text becomes `other`.
std::string ChangeFirstGate(std::string text, const std::string& type, const std::string& other) {
  const std::size_t at = text.find("= " + type + "(");
  EXPECT_NE(at, std::string::npos);
  return text.replace(at + 2, type.size(), other);
}

TEST(ReferenceCommand, AOneGateChangeIsFound) {
  ScratchDir dir;
  const std::string c17 = ReadFile(std::string(kDocFixtures) + "c17.bench");
  WriteFile(dir.File("c17.bench"), c17);
  // c17 has NAND gates only.
  WriteFile(dir.File("c17-nor.bench"), ChangeFirstGate(c17, "nand", "nor"));
  Outcome all = Gatesim(dir, "-q --import c17-nor.bench --reference c17.bench --test-all");
  EXPECT_EQ(all.status, 3) << all.err;
  EXPECT_EQ(all.err.substr(0, all.err.find('\n')),
            "c17.bench: row 5 (G1gat=0 G2gat=0 G3gat=1 G6gat=0 G7gat=0): output 'G22gat' "
            "expected 0 (the reference), got 1");
  EXPECT_NE(all.err.find("gatesim: c17.bench: 32 rows checked, 10 mismatched\n"), std::string::npos)
      << all.err;
  // Too many inputs for every value: 10000 random rows find the first AND
  // gate turned OR.
  for (const std::string circuit : {"c880", "c6288", "c7552"}) {
    const std::string text = ReadFile(std::string(kDocFixtures) + circuit + ".bench");
    WriteFile(dir.File(circuit + ".bench"), text);
    WriteFile(dir.File(circuit + "-or.bench"), ChangeFirstGate(text, "and", "or"));
    Outcome random = Gatesim(dir, "-q --import " + circuit + "-or.bench --reference " + circuit +
                                      ".bench --seed 5 --test-random 10000");
    EXPECT_EQ(random.status, 3) << circuit << "\n" << random.err;
    EXPECT_NE(random.err.find("gatesim: " + circuit +
                              ".bench: the first 10 mismatched rows are shown\n"
                              "gatesim: " +
                              circuit + ".bench: 10000 rows checked, "),
              std::string::npos)
        << random.err;
  }
}

// Made rows are drawn as they are needed and the reference's vectors and
// lines go through files, as the network's do: 300000 rows of 64 inputs
// and outputs ran in 123 MB when they stood in memory, in 8 MB now.
TEST(ReferenceCommand, ManyRowsRunInLittleMemory) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers reserve far more address space than the limit";
#endif
  ScratchDir dir;
  std::string bench;
  for (int i = 0; i < 64; ++i) {
    const std::string k = std::to_string(i);
    bench += "INPUT(i" + k + ")\nOUTPUT(o" + k + ")\no" + k + " = NOT(i" + k + ")\n";
  }
  WriteFile(dir.File("wide.bench"), bench);
  const int status = testing::SystemWithin(
      "cd '" + dir.path() +
          "' && ulimit -v 80000 && '" GATESIM_BINARY
          "' -q --import wide.bench --reference wide.bench --test-random 300000 2>err",
      60);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(dir.File("err")), "gatesim: wide.bench: 300000 rows checked, 0 mismatched\n");
}

TEST(ReferenceCommand, NamesAndSettingsThatDoNotFitRunNothing) {
  ScratchDir dir;
  WriteFile(dir.File("P"), testing::kExampleDescription);
  WriteFile(dir.File("c17.bench"), ReadFile(std::string(kDocFixtures) + "c17.bench"));
  WriteFile(dir.File("t.tbl"), "A B\n1 1\n");
  WriteFile(dir.File("none.txt"),
            "<gate type='not'>\n<input id='a'/>\n<output id='b'/>\n</gate>\n");
  const struct {
    std::string args;
    int status;
    std::string err;  // its first line
  } kCases[] = {
      {"-l P --test-all", 2,
       "gatesim: --test-all needs a --reference before it (the network whose outputs are "
       "expected)"},
      {"-l P --reference P --test-random 0", 2,
       "gatesim: --test-random '0': give at least one row"},
      {"-l P --reference-format vhdl --reference P --test-all", 2,
       "gatesim: invalid argument 'vhdl' for '--reference-format' (description, bench, aiger, "
       "blif or auto)"},
      {"-l P --test-all --reference P", 2,
       "gatesim: --reference P stands after the last --test or --test-all and applies to no "
       "test"},
      {"-l P --reference P --test-all --reference-format bench", 2,
       "gatesim: --reference-format 'bench' stands after the last --reference and applies to no "
       "reference"},
      // The format is the --reference's after it, not the next test's.
      {"-l P --reference P --reference-format bench --test-all", 2,
       "gatesim: --reference-format 'bench' stands after the last --reference and applies to no "
       "reference"},
      {"--import c17.bench --reference c17.bench --test-all --reference-format description "
       "--test-all",
       2,
       "gatesim: --reference-format 'description' stands after the last --reference and applies "
       "to no reference"},
      // --test-random counts its own rows.
      {"-l P --reference P --count 5 --test-random 3", 2,
       "gatesim: --count '5' stands after the last --random-vectors and applies to no vector "
       "write"},
      {"-l none.txt --reference none.txt --test-all", 1,
       "gatesim: none.txt: has no outputs, so no output can be compared with it"},
      {"-l P --reference - --test-all", 2,
       "gatesim: --reference cannot be '-' (standard input or "
       "output)"},
      {"-l P --reference c17.bench --test-all", 1,
       "gatesim: c17.bench: has no input 'A', which the network has"},
      {"-l P --reference c17.bench -t t.tbl", 1,
       "gatesim: c17.bench: has no input 'A', which the network has"},
      {"-l P --reference P -o P --test-all", 1,
       "gatesim: P: Is both the output file and the description; left as it was"},
      {"-l P --reference-format description --reference P --test-all -t t.tbl", 0,
       "gatesim: P: 4 rows checked, 0 mismatched"},
  };
  for (const auto& test : kCases) {
    std::remove(dir.File("Vystup.txt").c_str());
    Outcome run = Gatesim(dir, "-q " + test.args);
    EXPECT_EQ(run.status, test.status) << test.args << "\n" << run.err;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), test.err) << test.args;
    // A test writes an output file only where --output names one.
    EXPECT_FALSE(testing::FileExists(dir.File("Vystup.txt"))) << test.args;
  }
}

}  // namespace
}  // namespace gatesim

namespace gatesim {
namespace {

using testing::Gatesim;
using testing::Outcome;
using testing::ScratchDir;
using testing::WriteFile;

// A wrong network against a table of many rows: the first hundred
// mismatched rows are told, then the count, not every row.
TEST(TestCommand, MismatchesPastTheFirstHundredAreCounted) {
  ScratchDir dir;
  WriteFile(dir.File("t.tbl"), "a[4] b[4] c0 s[4]\n* * * ((a+b+c0+1))\n");
  Outcome run = Gatesim(dir, "-q -l '" GATESIM_EXAMPLES_DIR "/adder4/description.txt' -t t.tbl");
  EXPECT_EQ(run.status, 3);
  std::set<std::string> rows;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("t.tbl:2: row ")) rows.insert(line.substr(0, line.find(' ', 13)));
  }
  EXPECT_EQ(rows.size(), 100U);
  EXPECT_NE(run.err.find("gatesim: t.tbl: the first 100 mismatched rows are shown\n"
                         "gatesim: t.tbl: 512 rows checked, 512 mismatched\n"),
            std::string::npos)
      << run.err;
}

// The reference is read as every load is: -W warns for it, and a circuit
// named as a description is told which setting reads it.
TEST(ReferenceCommand, TheReferenceLoadsAsEveryLoadDoes) {
  ScratchDir dir;
  WriteFile(dir.File("P"), testing::kExampleDescription);
  std::string typo = testing::kExampleDescription;
  typo.replace(typo.find("'not'"), 5, "'Not'");
  WriteFile(dir.File("typo.txt"), typo);
  Outcome warned = Gatesim(dir, "-q -W -l P --reference typo.txt --test-all");
  EXPECT_EQ(warned.status, 3);
  EXPECT_NE(warned.err.find("typo.txt:7:"), std::string::npos) << warned.err;

  WriteFile(dir.File("c17.txt"), "INPUT(A)\nINPUT(B)\nOUTPUT(Y)\nY = NAND(A, B)\n");
  Outcome named = Gatesim(dir, "-q -l P --reference c17.txt --test-all");
  EXPECT_EQ(named.status, 1);
  EXPECT_EQ(named.err,
            "gatesim: c17.txt: declares no inputs, outputs or gates as a network description; "
            "for a circuit in another format give --reference-format bench, aiger or blif before "
            "--reference\n");
  Outcome read = Gatesim(dir, "-q -l P --reference-format bench --reference c17.txt --test-all");
  EXPECT_EQ(read.status, 0) << read.err;
}

}  // namespace
}  // namespace gatesim
