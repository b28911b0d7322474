// Fault simulation against serial injection (the literal evaluation with one
// fault forced) on the differential test's random networks, against a plain
// bit-parallel simulator of combinational circuits on the imported
// fixtures, and the fault model's own rules on small fixed networks.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/random_networks.h"
#include "faults/fault.h"
#include "faults/fault_list.h"
#include "faults/parallel_fault_simulator.h"
#include "faults/serial_injection.h"
#include "import/circuit_import.h"
#include "network/description_reader.h"
#include "network/gate_types.h"
#include "run/vector_run.h"
#include "test_support.h"

namespace gatesim {
namespace {

using testing::Describe;
using testing::EnvironmentNumber;
using testing::Generator;

}  // namespace

void PrintTo(const FaultOutcome& outcome, std::ostream* out) {
  *out << "{status " << static_cast<int>(outcome.status) << ", vector " << outcome.vector << "}";
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t kDefaultCases = 40;
#else
constexpr std::uint64_t kDefaultCases = 400;
#endif

// Loads a description whose InputNames are then exactly `inputs` (a gate's
// input entries join InputNames otherwise, as the reader reads them).
NetworkTables Load(const std::string& description, std::initializer_list<const char*> inputs) {
  NetworkTables tables;
  LoadDescriptionText(tables, description);
  tables.InputNames.EraseIf([](std::string_view) { return true; });
  for (const char* name : inputs) tables.InputNames.push_back(name);
  return tables;
}

FaultSimulationResult Simulate(NetworkTables tables, const std::string& vectors,
                               const std::vector<Fault>& faults, std::size_t chunk_vectors = 2048) {
  TextInput in;
  in.OpenMemory(vectors);
  FaultSimulationOptions options;
  options.chunk_vectors = chunk_vectors;
  return SimulateFaults(tables, in, faults, options);
}

std::vector<FaultOutcome> Parallel(NetworkTables tables, const std::string& vectors,
                                   const std::vector<Fault>& faults) {
  return Simulate(std::move(tables), vectors, faults).outcomes;
}

std::string Show(const std::vector<Fault>& faults, const std::vector<FaultOutcome>& outcomes) {
  std::string text;
  for (std::size_t f = 0; f < faults.size(); ++f) {
    text += FaultName(faults[f]) + " " + std::to_string(static_cast<int>(outcomes[f].status)) +
            "@" + std::to_string(outcomes[f].vector) + "\n";
  }
  return text;
}

TEST(FaultName, ReadsWhatItWrites) {
  const std::vector<Fault> faults = {
      {"A", 0, 0},      {"a b", 1, 0},  {"x/0", 1, 12}, {"", 0, 0},     {"n@1", 1, 4294967295u},
      {"A\377B", 0, 0}, {"x\\y", 1, 2}, {"'q'", 0, 0},  {"n\nl", 1, 0}, {"'", 0, 3}};
  for (const Fault& fault : faults) {
    EXPECT_EQ(ParseFault(ShownFaultName(fault)), fault) << ShownFaultName(fault);
    if (fault.signal.starts_with('\'')) continue;
    EXPECT_EQ(ParseFault(FaultName(fault)), fault) << FaultName(fault);
  }
  EXPECT_EQ(FaultName({"A", 1, 3}), "A/1@3");
  EXPECT_EQ(ShownFaultName({"A", 1, 3}), "A/1@3");
  EXPECT_EQ(ShownFaultName({"it's", 1, 0}), "it's/1");
  EXPECT_EQ(ShownFaultName({"A\377B", 0, 0}), "'A\\xffB'/0");
  EXPECT_EQ(ShownFaultName({"'q'", 1, 2}), "'\\'q\\''/1@2");
}

TEST(FaultName, RefusesWhatIsNoFault) {
  for (const char* text : {"A", "A/", "A/2", "A/01", "A/0@", "A/0@0", "A/0@01", "A/1@x", "A/1@-1",
                           "A/1@+1", "A/0@4294967296", "A/0 ", "A/0@3 "}) {
    EXPECT_FALSE(ParseFault(text)) << text;
  }
}

TEST(FaultList, StemsEverywhereBranchesWhereANameHasSeveralReaders) {
  NetworkTables tables;
  LoadDescriptionText(tables,
                      "<input id='A'/><input id='B'/><output id='Y'/><output id='A'/>\n"
                      "<gate type='and'>\n<input id='A'/>\n<input id='B'/>\n<output id='N'/>\n"
                      "</gate>\n<gate type='not'>\n<input id='N'/>\n<output id='Y'/>\n</gate>\n"
                      "<gate type='or'>\n<input id='N'/>\n<input id='B'/>\n<output id='Z'/>\n"
                      "</gate>\n");
  std::string names;
  for (const Fault& fault : FullFaultList(tables)) names += FaultName(fault) + " ";
  EXPECT_EQ(names,
            "A/0 A/1 A/0@1 A/1@1 B/0 B/1 B/0@1 B/1@1 B/0@3 B/1@3 N/0 N/1 N/0@2 N/1@2 N/0@3 "
            "N/1@3 Y/0 Y/1 Z/0 Z/1 ");
}

TEST(FaultList, ReadsOneFaultALineAndNamesTheFirstBadLine) {
  NetworkTables tables;
  LoadDescriptionText(tables,
                      "<input id='a b'/><output id='Y'/>\n<gate type='not'>\n<input id='a b'/>\n"
                      "<output id='Y'/>\n</gate>\n");
  std::vector<Fault> faults;
  FaultListError error;
  ASSERT_TRUE(ReadFaultList("a b/1\r\n\nY/0\na b/0@1", tables, faults, error)) << error.reason;
  EXPECT_EQ(faults, (std::vector<Fault>{{"a b", 1, 0}, {"Y", 0, 0}, {"a b", 0, 1}}));
  struct Case {
    const char* text;
    std::size_t line;
  };
  for (const Case& bad : {Case{"Y/0\nQ/1\n", 2}, Case{"Y/0@1\n", 1}, Case{"\n\na b/1@2", 3},
                          Case{"Y/3", 1}, Case{"a b /1", 1}}) {
    faults.clear();
    EXPECT_FALSE(ReadFaultList(bad.text, tables, faults, error)) << bad.text;
    EXPECT_EQ(error.line, bad.line) << bad.text;
  }
  // A gate number past the end is that, however many digits it has.
  for (const char* past : {"a b/0@2", "a b/0@99999999999999999999999"}) {
    EXPECT_FALSE(ReadFaultList(past, tables, faults, error));
    EXPECT_EQ(error.reason, "no gate of that number in the network") << past;
  }
}

// A byte order mark at the start and blanks, tabs or a CR after a fault's
// digits name nothing and are passed over; a name is read in the quoted form
// the JSON report writes too. A line that is no fault shows what it read,
// quoted as messages quote names and lines.
TEST(FaultList, PassesOverWhatEditorsAddAndShowsWhatItRead) {
  NetworkTables tables;
  LoadDescriptionText(tables,
                      "<input id='a b'/><output id='Y'/>\n<gate type='not'>\n<input id='a b'/>\n"
                      "<output id='Y'/>\n</gate>\n");
  const struct {
    const char* text;
    std::vector<Fault> faults;
    const char* reason;
  } cases[] = {
      {"\xef\xbb\xbfY/0\n", {{"Y", 0, 0}}, ""},
      {"Y/1 \t\r\n \t\na b/0@1  \n", {{"Y", 1, 0}, {"a b", 0, 1}}, ""},
      {"Y/0\r", {{"Y", 0, 0}}, ""},
      {"'a b'/1\n'a\\x20b'/0@1\n", {{"a b", 1, 0}, {"a b", 0, 1}}, ""},
      {" Y/0", {}, "no signal ' Y' in the network"},
      {"\xef\xbb\xbf\xef\xbb\xbfY/0", {}, "no signal '\\xef\\xbb\\xbfY' in the network"},
      {"Y\xff/1", {}, "no signal 'Y\\xff' in the network"},
      {"'Y/1", {}, "no signal '\\'Y' in the network"},
      {"Y/0@1", {}, "gate 1 does not read 'Y'"},
      {"Y/3 ", {}, "\"Y/3\" is not a fault (NAME/0, NAME/1, NAME/0@GATE or NAME/1@GATE)"},
  };
  for (const auto& c : cases) {
    std::vector<Fault> faults;
    FaultListError error;
    EXPECT_EQ(ReadFaultList(c.text, tables, faults, error), *c.reason == '\0') << c.text;
    EXPECT_EQ(error.reason, c.reason) << c.text;
    if (*c.reason == '\0') {
      EXPECT_EQ(faults, c.faults) << c.text;
    }
  }
}

// In a list of one's own, a fault listed twice is one class, and the
// not gate's input and output faults are one class too.
TEST(FaultList, ClassesOfAListGiven) {
  NetworkTables tables;
  LoadDescriptionText(tables,
                      "<input id='a b'/><output id='Y'/>\n<gate type='not'>\n<input id='a b'/>\n"
                      "<output id='Y'/>\n</gate>\n");
  const std::vector<Fault> faults = {{"Y", 0, 0}, {"Y", 1, 0}, {"a b", 1, 0}, {"Y", 1, 0}};
  EXPECT_EQ(EquivalentFaults(tables, faults), (std::vector<std::size_t>{0, 1, 0, 1}));
}

// Outputs that the fault-free copy defines and a faulty copy leaves at -1
// in a later vector, which no random network reaches on its own. Here the
// fault-free copy needs a second pass for y (t is set late in the first),
// which also sets s; with y stuck at the value it gets, a copy stops after
// the first pass with s undefined, and a later vector that resets t and z
// (a undefined) finds z's gate ready in the fault-free copy only.
constexpr const char* kCutShort =
    "<output id='y'/><output id='z'/>\n"
    "<gate type='not'>\n<input id='s'/>\n<output id='z'/>\n</gate>\n"
    "<gate type='and'>\n<input id='t'/>\n<output id='s'/>\n<output id='y'/>\n</gate>\n"
    "<gate type='not'>\n<input id='a'/>\n<output id='t'/>\n</gate>\n";

// Adds kCutShort to the tables, with a, t and z the first input names (no
// vector sets s), and their characters at the start of every line.
void PlantCutShort(Generator& generate, NetworkTables& tables, std::string& vectors) {
  LoadDescriptionText(tables, kCutShort);
  NameList inputs = {"a", "t", "z"};
  for (std::string_view name : tables.InputNames) {
    if (name != "a" && name != "t" && name != "s" && name != "z") inputs.push_back(name);
  }
  tables.InputNames = std::move(inputs);
  std::string planted;
  for (std::size_t at = 0; at < vectors.size() || planted.empty();) {
    planted += "01x"[generate.Below(3)];
    planted += generate.Chance(80) ? 'x' : "01"[generate.Below(2)];
    planted += "01x"[generate.Below(3)];
    const std::size_t end = std::min(vectors.find('\n', at), vectors.size());
    planted += vectors.substr(at, end + 1 - at);
    at = end + 1;
  }
  vectors = std::move(planted);
}

// The vectors where a fault on y leaves an output at -1 that the fault-free
// copy has defined.
std::uint64_t CutShortVectors(const NetworkTables& tables, const std::string& vectors) {
  const auto fault_free = RunWithFault(tables, vectors, nullptr);
  std::uint64_t found = 0;
  for (const Fault& fault : {Fault{"y", 0, 0}, Fault{"y", 1, 0}}) {
    const auto faulty = RunWithFault(tables, vectors, &fault);
    for (std::size_t v = 0; v < faulty.size(); ++v) {
      for (std::size_t o = 0; o < faulty[v].size(); ++o) {
        found += fault_free[v][o] != kUndefined && faulty[v][o] == kUndefined;
      }
    }
  }
  return found;
}

// The outcomes of the fast simulator are serial injection's, fault by fault,
// on networks with stale reads, loops, several drivers, undefined characters
// and values left by earlier runs; the list is repeated past 512 faults so
// that faults share groups at every lane position. Vectors are read ahead
// in stretches of 1 to 256, so that a file with an undefined character
// changes from patterns to parallel faults and back. A quarter of the
// networks get kCutShort.
TEST(FaultSimulation, ParallelFaultMatchesSerialInjection) {
  const std::uint64_t cases = EnvironmentNumber("GATESIM_FAULT_CASES", kDefaultCases);
  const std::uint64_t first_seed = EnvironmentNumber("GATESIM_FAULT_SEED", 1);
  RunOptions literal;
  literal.engine = Engine::kLiteral;
  std::uint64_t detected = 0, possibly = 0, total = 0, by_patterns = 0, mixed = 0, cut_short = 0;
  for (std::uint64_t seed = first_seed; seed < first_seed + cases; ++seed) {
    Generator generate(seed);
    NetworkTables tables;
    std::string history;
    const int steps = 1 + generate.Below(3);
    for (int step = 0; step < steps; ++step) {
      if (step == 0 || generate.Chance(30)) {
        std::string description = generate.Description();
        LoadDescriptionText(tables, description);
        history += "load:\n" + description;
      }
      if (generate.Chance(40)) {
        Generator disturb(seed * 7919 + step);
        disturb.Disturb(tables);
        history += "disturbed: " + Describe(tables) + "\n";
      }
      std::string vectors = generate.Vectors(tables.InputNames.size());
      if (vectors.size() > 2000) vectors.resize(2000);  // serial injection is slow
      if (step + 1 < steps) {
        RunVectorText(tables, vectors, literal);  // values that persist into the next run
        history += "run:\n" + vectors + "\n";
        continue;
      }
      if (generate.Chance(25)) {
        PlantCutShort(generate, tables, vectors);
        cut_short += CutShortVectors(tables, vectors);
        history += "with kCutShort: " + Describe(tables) + "\n";
      }
      history += "faults over:\n" + vectors + "\n";
      // The reference's fault-free run is the literal run.
      std::string lines;
      for (const auto& line : RunWithFault(tables, vectors, nullptr)) {
        for (LogicValue value : line) lines += std::to_string(value);
        lines += '\n';
      }
      NetworkTables copy = tables;
      ASSERT_EQ(lines, RunVectorText(copy, vectors, literal)) << "seed " << seed << "\n" << history;
      const std::vector<Fault> faults = FullFaultList(tables);
      const std::vector<FaultOutcome> expected = SerialFaultSimulation(tables, vectors, faults);
      std::vector<Fault> repeated;
      while (!faults.empty() && repeated.size() < 1100) {
        repeated.insert(repeated.end(), faults.begin(), faults.end());
      }
      const std::size_t chunk = std::size_t{1} << generate.Below(9);
      const FaultSimulationResult result =
          Simulate(tables, vectors, seed % 2 ? repeated : faults, chunk);
      const std::vector<FaultOutcome>& actual = result.outcomes;
      by_patterns += result.pattern_vectors > 0;
      mixed += result.pattern_vectors > 0 && result.pattern_vectors < result.vectors;
      for (std::size_t f = 0; f < actual.size(); ++f) {
        ASSERT_EQ(actual[f], expected[f % faults.size()])
            << "seed " << seed << " fault " << FaultName(faults[f % faults.size()]) << "\n"
            << Show(faults, expected) << history;
      }
      for (const FaultOutcome& outcome : expected) {
        ++total;
        detected += outcome.status == FaultStatus::kDetected;
        possibly += outcome.status == FaultStatus::kPossiblyDetected;
      }
    }
  }
  // The cases reach every status and both ways, also within one file.
  if (cases >= 100) {
    EXPECT_GT(by_patterns, cases / 20);
    EXPECT_GT(mixed, 0u);
    EXPECT_GT(detected, total / 10);
    EXPECT_GT(possibly, 0u);
    EXPECT_GT(total - detected - possibly, 0u);
    EXPECT_GT(cut_short, 0u);
  }
}

// Faults of one class have one outcome, whatever the vectors, on networks
// where classes are formed at all (those in driving order).
TEST(FaultSimulation, EquivalentFaultsHaveOneOutcome) {
  const std::uint64_t cases = EnvironmentNumber("GATESIM_FAULT_CASES", kDefaultCases);
  std::uint64_t merged = 0;
  for (std::uint64_t seed = 1; seed <= cases; ++seed) {
    Generator generate(seed + 1000000);
    NetworkTables tables;
    const std::string description = generate.Description();
    LoadDescriptionText(tables, description);
    std::string vectors = generate.Vectors(tables.InputNames.size());
    if (vectors.size() > 2000) vectors.resize(2000);
    const std::vector<Fault> faults = FullFaultList(tables);
    const std::vector<std::size_t> first = EquivalentFaults(tables, faults);
    const std::vector<FaultOutcome> outcomes = SerialFaultSimulation(tables, vectors, faults);
    for (std::size_t f = 0; f < faults.size(); ++f) {
      if (first[f] == f) continue;
      ++merged;
      ASSERT_EQ(outcomes[f], outcomes[first[f]]) << "seed " << seed << ": " << FaultName(faults[f])
                                                 << " and " << FaultName(faults[first[f]]) << "\n"
                                                 << description << "vectors:\n"
                                                 << vectors;
    }
  }
  if (cases >= 100) {
    EXPECT_GT(merged, 100u);
  }
}

// The rules make some textbook equivalences false: an "and" gate's input
// stuck at 0 leaves the gate waiting where its other input is undefined, so
// its output keeps what it held, while the output stuck at 0 shows 0.
TEST(FaultSimulation, AndInputAtZeroIsNotItsOutputAtZero) {
  const NetworkTables tables = Load(
      "<input id='A'/><input id='B'/><output id='Y'/>\n<gate type='and'>\n"
      "<input id='A'/>\n<input id='B'/>\n<output id='Y'/>\n</gate>\n",
      {"A", "B"});
  const std::vector<Fault> faults = {{"A", 0, 0}, {"Y", 0, 0}};
  const std::vector<FaultOutcome> outcomes = SerialFaultSimulation(tables, "1x\n", faults);
  EXPECT_EQ(outcomes[0], (FaultOutcome{FaultStatus::kUndetected, 0}));
  EXPECT_EQ(outcomes[1], (FaultOutcome{FaultStatus::kPossiblyDetected, 1}));
  EXPECT_EQ(Parallel(tables, "1x\n", faults), outcomes);
  EXPECT_EQ(CollapsedFaultList(tables).size(), FullFaultList(tables).size());
}

// A stem fault holds its signal for every reader and at every moment: also
// where the vector sets it, before its gate has run, and for the output line.
TEST(FaultSimulation, StemAndBranchFaultsOnFixedNetworks) {
  struct Case {
    const char* description;
    const char* vectors;
    Fault fault;
    FaultOutcome expected;
  };
  const char* const kNotChain =
      "<input id='A'/><output id='Y'/><output id='A'/>\n<gate type='not'>\n<input id='A'/>\n"
      "<output id='N'/>\n</gate>\n<gate type='not'>\n<input id='N'/>\n<output id='Y'/>\n"
      "</gate>\n";
  // The second gate reads N before the first drives it: it sees the last
  // vector's N.
  const char* const kStale =
      "<input id='A'/><output id='Y'/>\n<gate type='not'>\n<input id='N'/>\n<output id='Y'/>\n"
      "</gate>\n<gate type='not'>\n<input id='A'/>\n<output id='N'/>\n</gate>\n";
  // The first gate stores nothing: a fault of its input changes nothing.
  const char* const kSink =
      "<output id='Y'/>\n<gate type='and'>\n<input id='A'/>\n</gate>\n<gate type='not'>\n"
      "<input id='A'/>\n<output id='Y'/>\n</gate>\n";
  for (const Case& c : {
           Case{kSink, "1", {"A", 0, 1}, {FaultStatus::kUndetected, 0}},
           Case{kSink, "1", {"A", 0, 2}, {FaultStatus::kDetected, 1}},
           Case{kNotChain, "0\n1\n", {"A", 1, 0}, {FaultStatus::kDetected, 1}},
           Case{kNotChain, "1\n", {"A", 0, 1}, {FaultStatus::kDetected, 1}},
           Case{kNotChain, "x\n", {"A", 0, 1}, {FaultStatus::kPossiblyDetected, 1}},
           Case{kNotChain, "x\n", {"N", 1, 0}, {FaultStatus::kPossiblyDetected, 1}},
           // The stale read gives what the stuck value gives.
           Case{kStale, "0\n0\n", {"N", 1, 0}, {FaultStatus::kUndetected, 0}},
           // Y shows the last vector's N: only the third line differs.
           Case{kStale, "1\n0\n", {"N", 0, 0}, {FaultStatus::kDetected, 3}},
       }) {
    const NetworkTables tables = Load(c.description, {"A"});
    const std::vector<Fault> faults = {c.fault};
    EXPECT_EQ(SerialFaultSimulation(tables, c.vectors, faults)[0], c.expected)
        << FaultName(c.fault) << " " << c.vectors;
    EXPECT_EQ(Parallel(tables, c.vectors, faults)[0], c.expected)
        << FaultName(c.fault) << " " << c.vectors;
  }
}

// An input name that a gate drives keeps the vector's value where its gate
// waits (here for U, which nothing defines); a fault that changes another
// input of that gate changes nothing.
TEST(FaultSimulation, DrivenInputNameKeepsTheVectorsValueWhereItsGateWaits) {
  const NetworkTables tables = Load(
      "<output id='U'/><output id='Z'/>\n<gate type='and'>\n<input id='A'/>\n"
      "<input id='U'/>\n<output id='Y'/>\n</gate>\n<gate type='not'>\n<input id='Y'/>\n"
      "<output id='Z'/>\n</gate>\n",
      {"A", "Y"});
  const std::vector<Fault> faults = {{"A", 0, 0}, {"U", 1, 0}};
  const std::vector<FaultOutcome> expected = {{FaultStatus::kUndetected, 0},
                                              {FaultStatus::kDetected, 1}};
  EXPECT_EQ(SerialFaultSimulation(tables, "10", faults), expected);
  const FaultSimulationResult result = Simulate(tables, "10", faults);
  EXPECT_EQ(result.pattern_vectors, 1u);
  EXPECT_EQ(result.outcomes, expected);
}

// By patterns, vectors go 64 to a word and 512 to a block: a fault first
// detected in a later word or block keeps the number of its vector.
TEST(FaultSimulation, PatternDetectionsPastTheFirstWordKeepTheirVector) {
  const NetworkTables tables = Load(
      "<input id='A'/><input id='B'/><output id='Y'/>\n<gate type='and'>\n"
      "<input id='A'/>\n<input id='B'/>\n<output id='Y'/>\n</gate>\n",
      {"A", "B"});
  std::string vectors;
  for (int v = 1; v <= 1100; ++v) {
    vectors += v == 100 ? "01" : v == 600 ? "10" : v == 1100 ? "11" : "00";
    if (v < 1100) vectors += '\n';
  }
  const std::vector<Fault> faults = FullFaultList(tables);
  ASSERT_EQ(faults.size(), 6u);
  const auto at = [](std::uint64_t vector) { return FaultOutcome{FaultStatus::kDetected, vector}; };
  // A/0 A/1 B/0 B/1 Y/0 Y/1
  const std::vector<FaultOutcome> expected = {at(1100), at(100),  at(1100),
                                              at(600),  at(1100), at(1)};
  EXPECT_EQ(SerialFaultSimulation(tables, vectors, faults), expected);
  const FaultSimulationResult result = Simulate(tables, vectors, faults);
  EXPECT_EQ(result.pattern_vectors, 1100u);
  EXPECT_EQ(result.outcomes, expected);
}

// A plain fault simulator for combinational circuits in driving order: 64
// vectors a word, every gate of the list once per word, one fault at a time.
class PlainCombinational {
 public:
  explicit PlainCombinational(const NetworkTables& tables) {
    for (std::string_view name : tables.InputNames) inputs_.push_back(Index(name));
    for (std::string_view name : tables.OutputNames) outputs_.push_back(Index(name));
    for (const GateRecord& record : tables.GateList) {
      Gate gate;
      gate.type = std::string(GateTypeText(record));
      for (const auto& [name, role] : record) {
        if (role == kRoleIn) gate.in.push_back(Index(name));
        if (role == kRoleOut) gate.out.push_back(Index(name));
      }
      gates_.push_back(gate);
    }
  }

  // The first vector (from 1) that detects `fault`, 0 for none.
  std::uint64_t FirstDetection(const std::vector<std::vector<std::uint64_t>>& words,
                               const Fault& fault) {
    const std::size_t site = index_.at(fault.signal);
    for (std::size_t w = 0; w < words.size(); ++w) {
      const auto good = Outputs(words[w], nullptr, 0);
      const auto bad = Outputs(words[w], &fault, site);
      std::uint64_t differ = 0;
      for (std::size_t o = 0; o < good.size(); ++o) differ |= good[o] ^ bad[o];
      if (differ) return w * 64 + __builtin_ctzll(differ) + 1;
    }
    return 0;
  }

 private:
  struct Gate {
    std::string type;
    std::vector<std::size_t> in, out;
  };

  std::size_t Index(std::string_view name) {
    return index_.emplace(std::string(name), index_.size()).first->second;
  }

  std::vector<std::uint64_t> Outputs(const std::vector<std::uint64_t>& input_words,
                                     const Fault* fault, std::size_t site) {
    const std::uint64_t stuck = fault && fault->stuck ? ~std::uint64_t{0} : 0;
    std::vector<std::uint64_t> value(index_.size(), 0);
    auto set = [&](std::size_t s, std::uint64_t v) {
      value[s] = fault && fault->gate == 0 && s == site ? stuck : v;
    };
    for (std::size_t i = 0; i < inputs_.size(); ++i) set(inputs_[i], input_words[i]);
    if (fault && fault->gate == 0) set(site, 0);
    for (std::size_t g = 0; g < gates_.size(); ++g) {
      const Gate& gate = gates_[g];
      std::vector<std::uint64_t> in;
      for (std::size_t s : gate.in) {
        in.push_back(fault && fault->gate == g + 1 && s == site ? stuck : value[s]);
      }
      std::uint64_t all = ~std::uint64_t{0}, any = 0, parity = 0;
      for (std::uint64_t v : in) all &= v, any |= v, parity ^= v;
      std::uint64_t result = 0;
      if (gate.type == "and") result = all;
      if (gate.type == "or") result = any;
      if (gate.type == "xor") result = parity;
      if (gate.type == "not") result = in.empty() ? 0 : ~all;
      for (std::size_t s : gate.out) set(s, result);
    }
    std::vector<std::uint64_t> out;
    for (std::size_t s : outputs_) out.push_back(value[s]);
    return out;
  }

  std::map<std::string, std::size_t> index_;
  std::vector<std::size_t> inputs_, outputs_;
  std::vector<Gate> gates_;
};

TEST(FaultSimulation, MatchesAPlainSimulatorOnImportedCircuits) {
  for (const char* name : {"adder.bench", "mix.bench", "ports.bench", "ports.abc.bench",
                           "adder.aag", "mix.aig", "mix.abc.blif"}) {
    NetworkTables tables;
    const std::string path = std::string(GATESIM_IMPORT_FIXTURES "/") + name;
    ASSERT_FALSE(ImportCircuit(tables, path, *FormatOfPath(path))) << name;
    std::mt19937_64 random(42);
    // 256 vectors, then a few that repeat the first: a fault is detected at
    // its first vector or never.
    std::vector<std::vector<std::uint64_t>> words(4);
    for (auto& word : words) {
      for (std::size_t i = 0; i < tables.InputNames.size(); ++i) word.push_back(random());
    }
    std::string vectors;
    for (std::size_t v = 0; v < 256; ++v) {
      for (std::size_t i = 0; i < tables.InputNames.size(); ++i) {
        vectors += static_cast<char>('0' + ((words[v / 64][i] >> (v % 64)) & 1));
      }
      if (v + 1 < 256) vectors += '\n';
    }
    const std::vector<Fault> faults = FullFaultList(tables);
    PlainCombinational plain(tables);
    const FaultSimulationResult result = Simulate(tables, vectors, faults);
    EXPECT_EQ(result.pattern_vectors, result.vectors) << name;
    const std::vector<FaultOutcome>& outcomes = result.outcomes;
    std::size_t detected = 0;
    for (std::size_t f = 0; f < faults.size(); ++f) {
      const std::uint64_t first = plain.FirstDetection(words, faults[f]);
      const FaultOutcome expected =
          first ? FaultOutcome{FaultStatus::kDetected, first} : FaultOutcome{};
      EXPECT_EQ(outcomes[f], expected) << name << " " << FaultName(faults[f]);
      detected += first != 0;
    }
    EXPECT_GT(detected, faults.size() / 2) << name;
  }
}

}  // namespace
}  // namespace gatesim
