/*
 * Describes the command line options as a table of entries and turns the text of option values
 * into numbers and shards. The rows are written in three groups, joined once on the first use of
 * the table, and then looked up by action kind. The parse functions are stored in the rows as
 * pointers and called later with an action from the command line; they return an empty text on
 * success, otherwise the usage message. Those messages take the option's name back from the table,
 * so nothing that runs while the table is being built may ask for a name.
 */
#include "cli/action_table.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "import/circuit_import.h"
#include "io/quoting.h"
#include "io/whole_number.h"

namespace gatesim {
namespace {

using Kind = Action::Kind;

std::string LongNameOf(Kind kind) { return ActionOptionName(kind); }

// The text that was given is in action.file even when the value is no file name; the parse
// functions here all read it from there.
std::string Invalid(const Action& action, const char* choices) {
  return "invalid argument " + QuoteName(action.file) + " for '" + LongNameOf(action.kind) + "' (" +
         choices + ")";
}

// `from` is message text and checks nothing, so a caller whose lower bound is 1 has to refuse 0
// itself. The upper bound is 2^64 - 1.
std::string NotWholeNumber(const Action& action, const char* from) {
  return LongNameOf(action.kind) + " " + QuoteName(action.file) + " is not a whole number from " +
         from + " to 18446744073709551615";
}

// The fixed name "x.bench" gives auto an extension it can resolve, so that what fails here is an
// unknown format word. Whether auto can resolve the real file name is settled later, when
// CheckAgainstSettings meets the import. The chosen format is not stored; the text stays in
// action.file.
std::string ParseFormat(Action& action) {
  if (ChooseFormat(action.file, "x.bench")) return {};
  return Invalid(action, "bench, aiger, blif or auto");
}

std::string ParseReferenceFormat(Action& action) {
  // The description format is compared first because it is accepted besides the formats
  // ChooseFormat resolves for imports.
  if (action.file == kDescriptionFormat || ChooseFormat(action.file, "x.bench")) return {};
  return Invalid(action, "description, bench, aiger, blif or auto");
}

std::string ParseFaultsFormat(Action& action) {
  if (action.file == "json" || action.file == "text") return {};
  return Invalid(action, "json or text");
}

std::string ParseSeed(Action& action) {
  return ParseWholeNumber(action.file, action.number) ? "" : NotWholeNumber(action, "0");
}

std::string ParseCount(Action& action) {
  // Zero parses as a whole number, so it gets past this line and is refused below with a message
  // of its own.
  if (!ParseWholeNumber(action.file, action.number)) return NotWholeNumber(action, "1");
  // An empty vector file is not zero vectors: a run reads it as one.
  if (action.number == 0) {
    return "--count " + QuoteName(action.file) +
           ": a vector file holds at least one vector (a run reads an empty file as one vector "
           "with every input undefined)";
  }
  return {};
}

std::string ParseRowCount(Action& action) {
  if (!ParseWholeNumber(action.file, action.number)) return NotWholeNumber(action, "1");
  if (action.number == 0)
    return "--test-random " + QuoteName(action.file) + ": give at least one row";
  return {};
}

// Unlike the two counts above, a limit of 0 is accepted.
std::string ParseLimit(Action& action) {
  return ParseWholeNumber(action.file, action.number) ? "" : NotWholeNumber(action, "0");
}

// Splits at the first slash: "1/4" gives index 1 and count 4, while "4/4" fails because the index
// counts from 0. "0/0" fails the same comparison, so an accepted shard has a count of at least 1.
// After an error the shard may be half written and must not be used.
std::string ParseShard(Action& action) {
  const std::string& text = action.file;
  const std::size_t slash = text.find('/');
  FaultShard& shard = action.shard;
  if (slash != std::string::npos &&
      ParseWholeNumber(std::string_view(text).substr(0, slash), shard.index) &&
      ParseWholeNumber(std::string_view(text).substr(slash + 1), shard.count) &&
      shard.index < shard.count) {
    return {};
  }
  return "--fault-shard " + QuoteName(text) +
         " is not K/N with whole numbers K < N (0/4 to 3/4, say)";
}

// Shared by several rows, which copy them when the table is built. The first call of ActionTable
// must therefore come after this file's static objects are initialised, not from another file's
// static initialiser.
const std::vector<Kind> kRuns = {Kind::kRun};
const std::vector<Kind> kTests = {Kind::kTest, Kind::kTestAll, Kind::kTestRandom};

// A row of the table: an action that is no setting, reads no file of its
// own and takes its value as it is, until the calls after it say more.
struct Row {
  ActionEntry entry;

  Row(Kind kind, const char* names, ValueKind value, const char* help)
      : entry{kind, names, value, help} {}
  // `to` is what a misplaced setting's message names in any case, `also` what it names when the
  // command has such an action; both count as uses. `none` ends the sentence "... and applies to",
  // so it has to read as "no run" does.
  Row& Setting(std::vector<Kind> to, const char* none, std::vector<Kind> also = {}) {
    entry.setting = true;
    entry.applies_to = std::move(to);
    entry.also_to = std::move(also);
    entry.applies_to_none = none;
    return *this;
  }
  Row& Reads(const char* role) {
    entry.read_role = role;
    return *this;
  }
  // Without this call CheckValue refuses "-" for a kFile row.
  Row& Stdio() {
    entry.takes_stdio = true;
    return *this;
  }
  // CheckActions calls the function before it looks at how settings and actions combine, so those
  // checks can rely on a value that parsed.
  Row& Parse(std::string (*parse)(Action&)) {
    entry.parse = parse;
    return *this;
  }
};

// Loads, imports, runs and the settings of runs.
std::vector<Row> RunRows() {
  return {
      Row(Kind::kLoad, "-l,--load", ValueKind::kFile,
          "read a network description into the tables (adds to what earlier loads left)")
          .Reads("description")
          .Stdio(),
      Row(Kind::kImport, "--import", ValueKind::kFile,
          "import a circuit from a .bench, .aag/.aig (AIGER) or .blif file into the tables "
          "(adds to what earlier loads left; the input names are its primary inputs only)")
          .Reads("circuit file"),
      Row(Kind::kFormat, "--format", ValueKind::kName,
          "the format of the imports that follow: bench, aiger, blif, or auto (from the file "
          "name's extension; the default)")
          .Setting({Kind::kImport}, "no import")
          .Parse(&ParseFormat),
      Row(Kind::kOutput, "-o,--output", ValueKind::kFile,
          "the output file of the runs that follow (default \"Vystup.txt\" in the current "
          "folder); a test writes its output lines only where this names a file")
          .Setting(kRuns, "no run", kTests)
          .Stdio(),
      Row(Kind::kExpect, "-e,--expect", ValueKind::kFile,
          "check the runs that follow against expected output lines ('' turns checking off); "
          "exit status 3 on a mismatch")
          .Setting(kRuns, "no run", kTests),
      Row(Kind::kVcd, "--vcd", ValueKind::kFile,
          "the runs that follow also write a Value Change Dump waveform to FILE ('' turns it "
          "off)")
          .Setting(kRuns, "no run", kTests),
      Row(Kind::kRun, "-r,--run", ValueKind::kFile,
          "run an input vector file: output lines to the output file and, unless --quiet, the "
          "same lines on standard output")
          .Reads("vector file")
          .Stdio(),
  };
}

// Tests and the reference they compare with.
std::vector<Row> TestRows() {
  // A setting may apply to another setting, as --reference-format does to --reference. With
  // "--prove --reference r.bench" the message says that --reference stands after the last "--test
  // or --prove" and applies to no test: --test comes from the first list, --prove from the second
  // because the command has it.
  return {
      Row(Kind::kTest, "-t,--test", ValueKind::kFile,
          "run the rows of a test table (columns named by input and output names) and check its "
          "output columns; exit status 3 on a mismatch")
          .Reads("test table")
          .Stdio(),
      Row(Kind::kReference, "--reference", ValueKind::kFile,
          "the tests that follow also compare every output with the output of the same name of "
          "the network in FILE ('' turns it off)")
          .Setting({Kind::kTest}, "no test", {Kind::kTestAll, Kind::kTestRandom, Kind::kProve})
          .Reads("reference network"),
      Row(Kind::kReferenceFormat, "--reference-format", ValueKind::kName,
          "the format of the --reference after it: description, bench, aiger, blif, or auto (an "
          "import by the file name's extension, else a description; the default)")
          .Setting({Kind::kReference}, "no reference")
          .Parse(&ParseReferenceFormat),
      Row(Kind::kTestAll, "--test-all", ValueKind::kNone,
          "compare with the reference over all 2^n values of the n primary inputs the two "
          "networks share (n at most 20)"),
      Row(Kind::kTestRandom, "--test-random", ValueKind::kNumber,
          "compare with the reference over N random values of the shared primary inputs, drawn "
          "from --seed")
          .Parse(&ParseRowCount),
      Row(Kind::kProve, "--prove", ValueKind::kNone,
          "prove that every output of the reference equals the network's on all values of the "
          "shared primary inputs, or show a counterexample and the gates to suspect; exit "
          "status 3 when they differ, 4 when undecided"),
      Row(Kind::kCounterexample, "--counterexample", ValueKind::kFile,
          "the --prove after it writes its counterexamples to FILE as a test table, every row "
          "of which differs ('' for none)")
          .Setting({Kind::kProve}, "no proof"),
      Row(Kind::kProveLimit, "--prove-limit", ValueKind::kNumber,
          "the most SAT conflicts the --prove after it spends on one output before it gives up "
          "as undecided (default 100000)")
          .Setting({Kind::kProve}, "no proof")
          .Parse(&ParseLimit),
  };
}

// Vector writes, fault reports and the dump.
std::vector<Row> OtherRows() {
  // The fault settings list runs alone, without kTests, so --faults followed by nothing but a test
  // is a usage error, whereas --output there is accepted.
  return {
      Row(Kind::kRandomVectors, "--random-vectors", ValueKind::kFile,
          "write random vectors for the input names now in the tables into FILE (--count of "
          "them, drawn from --seed)"),
      Row(Kind::kExhaustiveVectors, "--exhaustive-vectors", ValueKind::kFile,
          "write all 2^n vectors for the n input names now in the tables into FILE, first input "
          "most significant (n at most 20)"),
      Row(Kind::kCount, "--count", ValueKind::kNumber,
          "the number of vectors that the --random-vectors after it write (default 1000)")
          .Setting({Kind::kRandomVectors}, "no vector write")
          .Parse(&ParseCount),
      Row(Kind::kSeed, "--seed", ValueKind::kNumber,
          "the seed of the --random-vectors and --test-random after it (default 1)")
          .Setting({Kind::kRandomVectors, Kind::kTestRandom}, "nothing")
          .Parse(&ParseSeed),
      Row(Kind::kFaults, "--faults", ValueKind::kFile,
          "the runs that follow also simulate stuck-at faults and write a report to FILE ('' "
          "turns it off)")
          .Setting(kRuns, "no run"),
      Row(Kind::kFaultsFormat, "--faults-format", ValueKind::kName,
          "the form of the fault reports that follow: json (the default) or text")
          .Setting(kRuns, "no run")
          .Parse(&ParseFaultsFormat),
      Row(Kind::kFaultList, "--fault-list", ValueKind::kFile,
          "the faults of the fault reports that follow, one a line, instead of every fault ('' "
          "for every fault)")
          .Setting(kRuns, "no run")
          .Reads("fault list"),
      Row(Kind::kFaultShard, "--fault-shard", ValueKind::kShard,
          "the fault reports that follow take every N-th fault of the list, from the K-th "
          "(counted from 0)")
          .Setting(kRuns, "no run")
          .Parse(&ParseShard),
      Row(Kind::kDump, "-d,--dump", ValueKind::kNone,
          "print the tables on standard output as one JSON object"),
  };
}

// Row order matters beyond the listing: CheckSettingsApply walks the table from the top, so of
// several misplaced settings the one with the earlier row is reported.
std::vector<ActionEntry> MakeTable() {
  std::vector<ActionEntry> table;
  for (const auto& rows : {RunRows(), TestRows(), OtherRows()}) {
    for (const Row& row : rows) table.push_back(row.entry);
  }
  return table;
}

}  // namespace

// The table lives until the program ends and does not change, so references to entries can be
// kept.
const std::vector<ActionEntry>& ActionTable() {
  static const std::vector<ActionEntry> table = MakeTable();
  return table;
}

// A new action kind needs a row in one of the three groups, or the first lookup of it throws. If
// two rows had the same kind, the first would be found.
const ActionEntry& SpecOf(Action::Kind kind) {
  const std::vector<ActionEntry>& table = ActionTable();
  auto found = std::find_if(table.begin(), table.end(),
                            [kind](const ActionEntry& entry) { return entry.kind == kind; });
  if (found == table.end()) throw std::logic_error("an action kind without a row in the table");
  return *found;
}

// Takes what follows the first comma: "-l,--load" gives "--load", and "--import", having no comma,
// is returned whole. A row with a short name must therefore put it first. The result points into
// the row's own text, so nobody frees it.
const char* ActionOptionName(Action::Kind kind) {
  const char* names = SpecOf(kind).names;
  const char* comma = std::strchr(names, ',');
  return comma == nullptr ? names : comma + 1;
}

}  // namespace gatesim
