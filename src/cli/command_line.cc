#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <sstream>

#include "cli/gnu_options.h"
#include "gatesim_version.h"
#include "import/circuit_import.h"
#include "io/quoting.h"

namespace gatesim {
namespace {

constexpr int kUsageError = 2;

constexpr const char* kSynopsis =
    "Usage: gatesim [-q] [-W] [--explain] [--stats] ACTION... [-- VECTOR_FILE...]\n";

constexpr const char* kDescription =
    "gatesim: simulate a network of logic gates with the values -1 (undefined),\n"
    "0 and 1. The actions run in the order given, on one set of tables, as the\n"
    "window's buttons do.\n";

constexpr const char* kFooter = R"(
Actions may repeat and run in the order given; at least one is required.
Repeat the option for each file: -r a.vec -r b.vec. A long option may be
shortened to any prefix that names it alone.

The whole command line is checked before any action runs. --output, --expect
and --vcd apply to the runs and tests that follow them, --format to the
imports that follow it, --count to the --random-vectors that follow it,
--seed to the --random-vectors and --test-random that follow it, --reference
to the tests that follow it and --reference-format to the --reference after
it, so each must come before an action it applies to.
A FILE of "-" is standard input for --load, --run and --test (once per
command) and standard output for --output; after "--", every argument is a
vector file to run, even one that starts with "-".

No run, no vector write (--random-vectors, --exhaustive-vectors) and no dump
writes a file that it or an earlier action reads (a description, a circuit, a
vector file, an expected file or a fault list), and a run's output, VCD,
expected and fault report files are different files; a command that would is
refused before anything is written (exit status 1).

Fault reports (--faults): every stuck-at fault NAME/0, NAME/1 and, where a
name has several readers, NAME/0@G, NAME/1@G (G the reading gate's number),
simulated over the run's vectors from the values before the run: detected,
possibly detected (one side -1) or undetected, with the first vector. The
vector file is read twice, so it cannot be a pipe. The JSON reports of
--fault-shard merge with scripts/merge_fault_reports.py of the source tree.

Expected outputs (--expect): each line holds one entry per output, "0", "1",
"-1" or "x" (any value); each mismatch is reported on standard error with the
vector's number and where it starts in the vector file, then a summary line.

Test tables (--test): a header of input and output names (NAME[N] for a bus,
=NAME for the output column of a name that is both), then one row per test:
0, 1, x, -1, a number, * (every value of an input) or an (expression) of the
row's inputs for an output. Input names the table does not set are x. Each
mismatch is reported as TABLE:LINE: row N (inputs): output, expected and got.
With --reference NET in force, every output of NET is compared too, by name;
--test-all and --test-random N compare over the primary inputs both share.
A test that would compare no output (a table without output columns and no
--reference, or a reference without outputs) is an error. The --report file
is created empty before the first action and holds the report only when
every action was carried out.

Standard output is a copy of the output lines, as tee makes one: when its
reader goes away, the copy stops and the run goes on into the output file.

Imports (--import) read ISCAS .bench, AIGER (.aag, .aig) and BLIF (.blif)
circuits; a fault in the file is reported as FILE:LINE and leaves the tables
as they were. Vector files (--random-vectors, --exhaustive-vectors) hold one
0/1 character per input name and a line per vector, without a line end
after the last, so a run reads exactly the vectors written.

Exit status:
  0  every action was carried out (and every checked run matched)
  1  a file could not be opened, read, written or imported (later actions
     are not run)
  2  usage error (nothing was run)
  3  a run did not match its expected outputs (everything else succeeded)
A run interrupted by SIGINT (Ctrl-C) or SIGTERM keeps the whole lines it
computed and ends by that signal (a shell shows 130 or 143).

Examples:
  gatesim --load 'Popis site.txt' --output Vystup.txt --run Vstupy.txt
  gatesim --import c17.bench --exhaustive-vectors all.vec --run all.vec
  gatesim --import c6288.bench --count 10000 --random-vectors vec.txt -r vec.txt
  gatesim -q --load adder4/description.txt --test adder4/table.txt
  gatesim -q -l adder4/description.txt --reference adder4/adder.bench --test-all)";

constexpr std::size_t kHelpWidth = 80;
constexpr std::size_t kDescriptionColumn = 29;

// `text` broken at blanks into lines of at most `width` characters, every
// line but the first indented by `indent` blanks.
std::string Wrap(const std::string& text, std::size_t indent, std::size_t width) {
  std::string wrapped, line;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      wrapped += line + "\n" + std::string(indent, ' ');
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  return wrapped + line;
}

// "  -l, --load FILE" and its description from column kDescriptionColumn,
// wrapped to kHelpWidth: the layout help2man and the bash completion read.
std::string OptionHelp(const CLI::Option& option) {
  std::string names = "  ";
  names += option.get_snames().empty() ? "    " : "-" + option.get_snames()[0] + ", ";
  names += "--" + option.get_lnames().at(0);
  if (option.get_items_expected_min() > 0) {
    std::string type = option.get_type_name();
    names += " " + type.substr(0, type.find(':'));
  }
  names += names.size() + 2 <= kDescriptionColumn
               ? std::string(kDescriptionColumn - names.size(), ' ')
               : "\n" + std::string(kDescriptionColumn, ' ');
  return names +
         Wrap(option.get_description(), kDescriptionColumn, kHelpWidth - kDescriptionColumn) + "\n";
}

// The whole help, laid out as GNU tools lay it out; --help and --version
// come last.
class GatesimFormatter : public CLI::Formatter {
 public:
  std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
    std::string help = std::string(kSynopsis) + kDescription + "\nOptions:\n";
    std::string last;
    for (const CLI::Option* option : app->get_options()) {
      const std::string& name = option->get_lnames().at(0);
      (name == "help" || name == "version" ? last : help) += OptionHelp(*option);
    }
    return help + last + kFooter + "\n";
  }
};

// The options that become actions, in the order CLI11 saw them.
struct ActionOptions {
  std::map<const CLI::Option*, Action::Kind> kinds;
  std::vector<std::string> loads, outputs, expects, vcds, runs;
  std::vector<std::string> imports, formats, random_files, exhaustive_files, counts, seeds;
  std::vector<std::string> tests, references, reference_formats, random_tests;
  std::vector<std::string> reports, report_formats;  // for the whole command: the last counts
  std::vector<std::string> faults, faults_formats, fault_lists, fault_shards;
};

CLI::Option* AddFileOption(CLI::App& app, const std::string& names, std::vector<std::string>& into,
                           const std::string& help) {
  return app.add_option(names, into, help)->type_name("FILE")->allow_extra_args(false);
}

CLI::Option* AddValueOption(CLI::App& app, const std::string& name, std::vector<std::string>& into,
                            const std::string& type_name, const std::string& help) {
  return app.add_option(name, into, help)->type_name(type_name)->allow_extra_args(false);
}

void DeclareImportOptions(CLI::App& app, ActionOptions& actions) {
  auto& kinds = actions.kinds;
  kinds[AddFileOption(app, "--import", actions.imports,
                      "import a circuit from a .bench, .aag/.aig (AIGER) or .blif file into the "
                      "tables (adds to what earlier loads left; the input names are its primary "
                      "inputs only)")] = Action::Kind::kImport;
  kinds[AddValueOption(app, "--format", actions.formats, "NAME",
                       "the format of the imports that follow: bench, aiger, blif, or auto (from "
                       "the file name's extension; the default)")] = Action::Kind::kFormat;
}

void DeclareVectorFileOptions(CLI::App& app, ActionOptions& actions) {
  auto& kinds = actions.kinds;
  kinds[AddFileOption(app, "--random-vectors", actions.random_files,
                      "write random vectors for the input names now in the tables into FILE "
                      "(--count of them, drawn from --seed)")] = Action::Kind::kRandomVectors;
  kinds[AddFileOption(app, "--exhaustive-vectors", actions.exhaustive_files,
                      "write all 2^n vectors for the n input names now in the tables into FILE, "
                      "first input most significant (n at most 20)")] =
      Action::Kind::kExhaustiveVectors;
  kinds[AddValueOption(app, "--count", actions.counts, "N",
                       "the number of vectors that the --random-vectors after it write (default "
                       "1000)")] = Action::Kind::kCount;
  kinds[AddValueOption(app, "--seed", actions.seeds, "N",
                       "the seed of the --random-vectors and --test-random after it (default "
                       "1)")] = Action::Kind::kSeed;
}

void DeclareTestOptions(CLI::App& app, ActionOptions& actions) {
  auto& kinds = actions.kinds;
  kinds[AddFileOption(app, "-t,--test", actions.tests,
                      "run the rows of a test table (columns named by input and output names) "
                      "and check its output columns; exit status 3 on a mismatch")] =
      Action::Kind::kTest;
  kinds[AddFileOption(app, "--reference", actions.references,
                      "the tests that follow also compare every output with the output of the "
                      "same name of the network in FILE ('' turns it off)")] =
      Action::Kind::kReference;
  kinds[AddValueOption(app, "--reference-format", actions.reference_formats, "NAME",
                       "the format of the --reference after it: description, bench, aiger, "
                       "blif, or auto (an import by the file name's extension, else a "
                       "description; the default)")] = Action::Kind::kReferenceFormat;
  kinds[app.add_flag("--test-all")
            ->description("compare with the reference over all 2^n values of the n primary inputs "
                          "the two networks "
                          "share (n at most 20)")] = Action::Kind::kTestAll;
  kinds[AddValueOption(app, "--test-random", actions.random_tests, "N",
                       "compare with the reference over N random values of the shared primary "
                       "inputs, drawn from --seed")] = Action::Kind::kTestRandom;
  AddFileOption(app, "--report", actions.reports,
                "after the last action, write what the tests found into FILE as JUnit XML "
                "(one test case per table line)");
  AddValueOption(app, "--report-format", actions.report_formats, "NAME",
                 "the format of --report: junit (the default) or json");
}

void DeclareFaultOptions(CLI::App& app, ActionOptions& actions) {
  auto& kinds = actions.kinds;
  kinds[AddFileOption(app, "--faults", actions.faults,
                      "the runs that follow also simulate stuck-at faults and write a report to "
                      "FILE ('' turns it off)")] = Action::Kind::kFaults;
  kinds[AddValueOption(app, "--faults-format", actions.faults_formats, "NAME",
                       "the form of the fault reports that follow: json (the default) or text")] =
      Action::Kind::kFaultsFormat;
  kinds[AddFileOption(app, "--fault-list", actions.fault_lists,
                      "the faults of the fault reports that follow, one a line, instead of every "
                      "fault ('' for every fault)")] = Action::Kind::kFaultList;
  kinds[AddValueOption(app, "--fault-shard", actions.fault_shards, "K/N",
                       "the fault reports that follow take every N-th fault of the list, from "
                       "the K-th (counted from 0)")] = Action::Kind::kFaultShard;
}

void DeclareOptions(CLI::App& app, CommandLine& command, ActionOptions& actions) {
  app.formatter(std::make_shared<GatesimFormatter>());
  app.set_help_flag("-h,--help", "print this help and exit");
  app.set_version_flag("--version", std::string("gatesim ") + kGatesimVersion,
                       "print the version and exit");
  app.add_flag("-q,--quiet", command.quiet, "do not copy output lines to standard output");
  app.add_flag("-W,--warnings", command.warnings,
               "report what a load or a run reads differently than meant (FILE:LINE:COLUMN)");
  app.add_flag("--stats", command.stats,
               "after each run, print vectors, passes, gate evaluations and their rates on "
               "standard error");
  auto& kinds = actions.kinds;
  kinds[AddFileOption(app, "-l,--load", actions.loads,
                      "read a network description into the tables (adds to what earlier loads "
                      "left)")] = Action::Kind::kLoad;
  DeclareImportOptions(app, actions);
  kinds[AddFileOption(app, "-o,--output", actions.outputs,
                      "the output file of the runs that follow (default \"Vystup.txt\" in the "
                      "current folder)")] = Action::Kind::kOutput;
  kinds[AddFileOption(app, "-e,--expect", actions.expects,
                      "check the runs that follow against expected output lines ('' turns "
                      "checking off); exit status 3 on a mismatch")] = Action::Kind::kExpect;
  kinds[AddFileOption(app, "--vcd", actions.vcds,
                      "the runs that follow also write a Value Change Dump waveform to FILE ('' "
                      "turns it off)")] = Action::Kind::kVcd;
  app.add_flag("--explain", command.explain,
               "for every vector with an undefined output, tell on standard error what kept "
               "it undefined");
  kinds[AddFileOption(app, "-r,--run", actions.runs,
                      "run an input vector file: output lines to the output file and, unless "
                      "--quiet, the same lines on standard output")] = Action::Kind::kRun;
  DeclareTestOptions(app, actions);
  DeclareVectorFileOptions(app, actions);
  DeclareFaultOptions(app, actions);
  kinds[app.add_flag("-d,--dump")
            ->description("print the tables on standard output as one JSON object")] =
      Action::Kind::kDump;
}

std::vector<Action> ActionsInOrder(const CLI::App& app, const ActionOptions& options) {
  std::vector<Action> actions;
  std::map<const CLI::Option*, std::size_t> seen;
  for (const CLI::Option* option : app.parse_order()) {
    auto kind = options.kinds.find(option);
    if (kind == options.kinds.end()) continue;
    std::size_t occurrence = seen[option]++;
    Action action{kind->second, {}};
    if (kind->second != Action::Kind::kDump && kind->second != Action::Kind::kTestAll) {
      action.file = option->results().at(occurrence);
    }
    actions.push_back(std::move(action));
  }
  return actions;
}

const char* LongName(Action::Kind kind) {
  switch (kind) {
    case Action::Kind::kLoad:
      return "--load";
    case Action::Kind::kOutput:
      return "--output";
    case Action::Kind::kExpect:
      return "--expect";
    case Action::Kind::kVcd:
      return "--vcd";
    case Action::Kind::kRun:
      return "--run";
    case Action::Kind::kDump:
      return "--dump";
    case Action::Kind::kImport:
      return "--import";
    case Action::Kind::kFormat:
      return "--format";
    case Action::Kind::kCount:
      return "--count";
    case Action::Kind::kSeed:
      return "--seed";
    case Action::Kind::kRandomVectors:
      return "--random-vectors";
    case Action::Kind::kExhaustiveVectors:
      return "--exhaustive-vectors";
    case Action::Kind::kTest:
      return "--test";
    case Action::Kind::kReference:
      return "--reference";
    case Action::Kind::kReferenceFormat:
      return "--reference-format";
    case Action::Kind::kTestAll:
      return "--test-all";
    case Action::Kind::kTestRandom:
      return "--test-random";
    case Action::Kind::kFaults:
      return "--faults";
    case Action::Kind::kFaultsFormat:
      return "--faults-format";
    case Action::Kind::kFaultList:
      return "--fault-list";
    case Action::Kind::kFaultShard:
      return "--fault-shard";
  }
  return "";
}

// Imports need a format, counts and seeds whole numbers, and the files of
// both are files: standard input or output ("-") is refused for them.
std::string CheckImportSettings(const std::vector<Action>& actions) {
  std::string format = kDefaultFormat;
  for (const Action& action : actions) {
    const bool import_or_write = action.kind == Action::Kind::kImport ||
                                 action.kind == Action::Kind::kRandomVectors ||
                                 action.kind == Action::Kind::kExhaustiveVectors;
    if (import_or_write && action.file == "-") {
      return std::string(LongName(action.kind)) + " cannot be '-' (standard input or output)";
    }
    if (action.kind == Action::Kind::kFormat) {
      if (!ChooseFormat(action.file, "x.bench")) {
        return "invalid argument " + QuoteName(action.file) +
               " for '--format' (bench, aiger, blif or auto)";
      }
      format = action.file;
    }
    if (action.kind == Action::Kind::kImport && !ChooseFormat(format, action.file)) {
      return "--import " + QuoteFileName(action.file) +
             ": the format is not known from the file name; give --format bench, aiger or blif "
             "before it";
    }
    std::uint64_t value = 0;
    const bool counts =
        action.kind == Action::Kind::kCount || action.kind == Action::Kind::kTestRandom;
    if ((counts || action.kind == Action::Kind::kSeed) && !ParseWholeNumber(action.file, value)) {
      return std::string(LongName(action.kind)) + " " + QuoteName(action.file) +
             " is not a whole number from " + (counts ? "1" : "0") + " to 18446744073709551615";
    }
    if (action.kind == Action::Kind::kTestRandom && value == 0) {
      return "--test-random '0': give at least one row";
    }
    if (action.kind == Action::Kind::kReferenceFormat && action.file != kDescriptionFormat &&
        !ChooseFormat(action.file, "x.bench")) {
      return "invalid argument " + QuoteName(action.file) +
             " for '--reference-format' (description, bench, aiger, blif or auto)";
    }
    // An empty vector file is not zero vectors: a run reads it as one.
    if (action.kind == Action::Kind::kCount && value == 0) {
      return "--count '0': a vector file holds at least one vector (a run reads an empty file "
             "as one vector with every input undefined)";
    }
  }
  return {};
}

// A setting that stands after the last action it applies to, such as
// "--output o.txt stands after the last --run and applies to no run";
// empty when every setting applies to some action.
std::string CheckSettingsApply(const std::vector<Action>& actions) {
  using Kind = Action::Kind;
  struct Applies {
    Kind setting;
    Kind action;
    const char* none;  // what it then applies to
  };
  static constexpr Applies kApplies[] = {
      {Kind::kOutput, Kind::kRun, "no run"},
      {Kind::kExpect, Kind::kRun, "no run"},
      {Kind::kVcd, Kind::kRun, "no run"},
      {Kind::kFaults, Kind::kRun, "no run"},
      {Kind::kFaultsFormat, Kind::kRun, "no run"},
      {Kind::kFaultList, Kind::kRun, "no run"},
      {Kind::kFaultShard, Kind::kRun, "no run"},
      {Kind::kFormat, Kind::kImport, "no import"},
      {Kind::kCount, Kind::kRandomVectors, "no vector write"},
      {Kind::kSeed, Kind::kRandomVectors, "no vector write"},
      {Kind::kReference, Kind::kTest, "no test"},
      // The format is the reference's, not the tests'.
      {Kind::kReferenceFormat, Kind::kReference, "no reference"},
  };
  // What else an action of the rule counts as. Fault reports go with runs
  // of vector files only.
  auto is_fault_setting = [](Kind setting) {
    return setting == Kind::kFaults || setting == Kind::kFaultsFormat ||
           setting == Kind::kFaultList || setting == Kind::kFaultShard;
  };
  auto also = [&is_fault_setting](const Applies& rule, Kind kind) {
    switch (rule.action) {
      case Kind::kRun:
        return !is_fault_setting(rule.setting) &&
               (kind == Kind::kTest || kind == Kind::kTestAll || kind == Kind::kTestRandom);
      case Kind::kTest:
        return kind == Kind::kTestAll || kind == Kind::kTestRandom;
      case Kind::kRandomVectors:
        // --test-random takes the seed; its count is its own.
        return rule.setting == Kind::kSeed && kind == Kind::kTestRandom;
      default:
        return false;
    }
  };
  for (const Applies& rule : kApplies) {
    // A test's rows are a run: the run settings apply to it too, and --seed
    // to --test-random. The message names the others when the command has them.
    std::string last = LongName(rule.action);
    for (Kind kind : {Kind::kTest, Kind::kTestAll, Kind::kTestRandom}) {
      if (also(rule, kind) && std::any_of(actions.begin(), actions.end(),
                                          [&](const Action& a) { return a.kind == kind; })) {
        last += std::string(", ") + LongName(kind);
      }
    }
    if (const std::size_t comma = last.rfind(", "); comma != std::string::npos) {
      last.replace(comma, 2, " or ");
    }
    auto last_use = std::find_if(actions.rbegin(), actions.rend(), [&](const Action& a) {
      return a.kind == rule.action || also(rule, a.kind);
    });
    for (auto after = actions.rbegin(); after != last_use; ++after) {
      if (after->kind != rule.setting) continue;
      // Output, expected, VCD, reference, report and fault list files are
      // file names; the others values.
      const bool file = (rule.action == Kind::kRun && after->kind != Kind::kFaultsFormat &&
                         after->kind != Kind::kFaultShard) ||
                        after->kind == Kind::kReference;
      return std::string(LongName(after->kind)) + " " +
             (file ? QuoteFileName(after->file) : QuoteName(after->file)) +
             " stands after the last " + last + " and applies to " + rule.none;
    }
  }
  return {};
}

// Fault settings: a known report form, a shard K/N, and files, not
// standard input or output.
std::string CheckFaultSettings(const std::vector<Action>& actions) {
  for (const Action& action : actions) {
    switch (action.kind) {
      case Action::Kind::kFaults:
      case Action::Kind::kFaultList:
        if (action.file == "-") {
          return std::string(LongName(action.kind)) + " cannot be '-' (standard input or output)";
        }
        break;
      case Action::Kind::kFaultsFormat:
        if (action.file != "json" && action.file != "text") {
          return "invalid argument " + QuoteName(action.file) +
                 " for '--faults-format' (json or text)";
        }
        break;
      case Action::Kind::kFaultShard: {
        std::uint64_t index = 0, count = 0;
        if (!ParseFaultShard(action.file, index, count)) {
          return "--fault-shard " + QuoteName(action.file) +
                 " is not K/N with whole numbers K < N (0/4 to 3/4, say)";
        }
        break;
      }
      default:
        break;
    }
  }
  return {};
}

// A --faults-format, --fault-list or --fault-shard before runs none of which
// writes a fault report would otherwise be passed over without a word.
std::string CheckFaultSettingsUsed(const std::vector<Action>& actions) {
  using Kind = Action::Kind;
  std::vector<bool> reported(actions.size(), false);  // a run that writes a fault report
  bool faults = false;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    if (actions[i].kind == Kind::kFaults) faults = !actions[i].file.empty();
    reported[i] = faults && actions[i].kind == Kind::kRun;
  }
  bool reported_later = false;
  for (std::size_t i = actions.size(); i-- > 0;) {
    const Action& action = actions[i];
    reported_later = reported_later || reported[i];
    const bool setting = action.kind == Kind::kFaultsFormat || action.kind == Kind::kFaultList ||
                         action.kind == Kind::kFaultShard;
    if (!setting || reported_later) continue;
    const std::string value =
        action.kind == Kind::kFaultList ? QuoteFileName(action.file) : QuoteName(action.file);
    return std::string(LongName(action.kind)) + " " + value +
           " applies to no fault report (no run after it has --faults FILE)";
  }
  return {};
}

// What makes a list of actions meaningless even though every option parsed;
// empty when there is nothing.
std::string CheckActions(const std::vector<Action>& actions) {
  if (actions.empty()) return "no action given";
  if (std::string problem = CheckImportSettings(actions); !problem.empty()) return problem;
  if (std::string problem = CheckFaultSettings(actions); !problem.empty()) return problem;
  if (std::string problem = CheckSettingsApply(actions); !problem.empty()) return problem;
  if (std::string problem = CheckFaultSettingsUsed(actions); !problem.empty()) return problem;
  std::string output, expected, reference;
  for (const Action& action : actions) {
    if (action.kind == Action::Kind::kOutput) output = action.file;
    if (action.kind == Action::Kind::kExpect) expected = action.file;
    if (action.kind == Action::Kind::kReference) reference = action.file;
    const bool generated =
        action.kind == Action::Kind::kTestAll || action.kind == Action::Kind::kTestRandom;
    if (generated && reference.empty()) {
      return std::string(LongName(action.kind)) +
             " needs a --reference before it (the network whose outputs are expected)";
    }
    if (generated && output == "-") {
      return std::string(LongName(action.kind)) + " needs an output file to read back, not '-'";
    }
    if (generated && !expected.empty()) {
      return std::string(LongName(action.kind)) + ": --expect " + QuoteFileName(expected) +
             " is in force, but a test checks its own run (give --expect '' before it)";
    }
    if (action.kind == Action::Kind::kRun && output == "-" && !expected.empty()) {
      return "--expect " + QuoteFileName(expected) + " needs an output file to read back, not '-'";
    }
    if (action.kind == Action::Kind::kTest && output == "-") {
      return "--test " + QuoteFileName(action.file) + " needs an output file to read back, not '-'";
    }
    // Its table is the run's expected outputs; two would disagree on the
    // verdict.
    if (action.kind == Action::Kind::kTest && !expected.empty()) {
      return "--test " + QuoteFileName(action.file) + ": --expect " + QuoteFileName(expected) +
             " is in force, but a test table checks its own run (give --expect '' before it)";
    }
  }
  int standard_input_reads = 0;
  for (const Action& action : actions) {
    if (action.file != "-") continue;
    if (action.kind == Action::Kind::kExpect || action.kind == Action::Kind::kVcd ||
        action.kind == Action::Kind::kReference) {
      return std::string(LongName(action.kind)) + " cannot be '-' (standard input or output)";
    }
    if (action.kind == Action::Kind::kLoad || action.kind == Action::Kind::kRun ||
        action.kind == Action::Kind::kTest) {
      if (++standard_input_reads > 1) return "standard input ('-') can be read only once";
    }
  }
  return {};
}

// The report is written once, after the last action, so it may stand
// anywhere on the command line.
std::string CheckReport(const CommandLine& command, bool report_given, bool format_given) {
  if (command.report_format != "junit" && command.report_format != "json") {
    return "invalid argument " + QuoteName(command.report_format) +
           " for '--report-format' (junit or json)";
  }
  // Silence would look like a report that was never asked for.
  if (report_given && command.report.empty()) return "--report needs a file name, not ''";
  if (format_given && command.report.empty()) {
    return "--report-format " + QuoteName(command.report_format) + " needs --report FILE";
  }
  if (command.report == "-") return "--report cannot be '-' (standard input or output)";
  // A report of no test would read as one that passed.
  const bool tested =
      std::any_of(command.actions.begin(), command.actions.end(), [](const Action& action) {
        return action.kind == Action::Kind::kTest || action.kind == Action::Kind::kTestAll ||
               action.kind == Action::Kind::kTestRandom;
      });
  if (!command.report.empty() && !tested) {
    return "--report " + QuoteFileName(command.report) +
           ": the command has no --test, --test-all or --test-random to report on";
  }
  return {};
}

ParseOutcome UsageError(const std::string& message) {
  ParseOutcome outcome;
  outcome.exit_status = kUsageError;
  outcome.message_is_error = true;
  outcome.message = "gatesim: " + message + "\nTry 'gatesim --help' for more information.\n";
  return outcome;
}

// The options as GNU getopt_long would see them.
std::vector<OptionName> OptionNames(const CLI::App& app) {
  std::vector<OptionName> names;
  for (const CLI::Option* option : app.get_options()) {
    OptionName name{option->get_lnames().at(0), '\0', option->get_items_expected_min() > 0};
    if (!option->get_snames().empty()) name.short_name = option->get_snames()[0][0];
    names.push_back(name);
  }
  return names;
}

// As getopt reads them, the first of --help and --version is the one that
// counts; CLI11 alone would always show the version. False when neither is
// given.
bool KeepFirstOfHelpAndVersion(std::vector<std::string>& arguments) {
  auto first = std::find_if(arguments.begin(), arguments.end(), [](const std::string& argument) {
    return argument == "--help" || argument == "--version";
  });
  if (first == arguments.end()) return false;
  const std::string other = *first == "--help" ? "--version" : "--help";
  std::erase(arguments, other);
  return true;
}

}  // namespace

const char* ActionOptionName(Action::Kind kind) { return LongName(kind); }

bool ParseWholeNumber(const std::string& text, std::uint64_t& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseFaultShard(const std::string& text, std::uint64_t& index, std::uint64_t& count) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  return ParseWholeNumber(text.substr(0, slash), index) &&
         ParseWholeNumber(text.substr(slash + 1), count) && index < count;
}

ParseOutcome ParseCommandLine(int argc, const char* const* argv) {
  CLI::App app{kDescription, "gatesim"};
  CommandLine command;
  ActionOptions options;
  DeclareOptions(app, command, options);

  SpelledOut spelled = SpellOutOptions(OptionNames(app), argc, argv);
  if (!spelled.error.empty()) return UsageError(spelled.error);
  // Options were spelled out as "--name[=VALUE]"; what else stands before
  // "--" belongs to no option.
  const bool help_or_version = KeepFirstOfHelpAndVersion(spelled.arguments);
  for (const std::string& argument : spelled.arguments) {
    if (!help_or_version && !argument.starts_with("--")) {
      return UsageError("extra operand " + QuoteFileName(argument) +
                        " (each file takes its option, as -r FILE, or stands after --)");
    }
  }
  std::vector<const char*> arguments = {argc > 0 ? argv[0] : "gatesim"};
  // CLI11 takes "--name=" for a name without a value; an empty value goes
  // as an argument of its own, which it takes whatever it holds.
  std::vector<std::string> split;
  split.reserve(spelled.arguments.size() * 2);
  for (const std::string& argument : spelled.arguments) {
    if (argument.find('=') == argument.size() - 1) {
      split.push_back(argument.substr(0, argument.size() - 1));
      split.emplace_back();
    } else {
      split.push_back(argument);
    }
  }
  for (const std::string& argument : split) arguments.push_back(argument.c_str());
  try {
    app.parse(static_cast<int>(arguments.size()), arguments.data());
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() != 0) return UsageError(error.what());
    std::ostringstream out, err;
    app.exit(error, out, err);
    return ParseOutcome{std::nullopt, out.str(), false, 0};
  }
  command.actions = ActionsInOrder(app, options);
  if (!options.reports.empty()) command.report = options.reports.back();
  if (!options.report_formats.empty()) command.report_format = options.report_formats.back();
  for (const std::string& file : spelled.after_end) {
    command.actions.push_back({Action::Kind::kRun, file});
  }
  if (std::string problem =
          CheckReport(command, !options.reports.empty(), !options.report_formats.empty());
      !problem.empty()) {
    return UsageError(problem);
  }
  if (std::string problem = CheckActions(command.actions); !problem.empty()) {
    return UsageError(problem);
  }
  return ParseOutcome{std::move(command), {}, false, 0};
}

}  // namespace gatesim
