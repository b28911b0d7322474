#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <sstream>

#include "gatesim_version.h"
#include "import/circuit_import.h"

namespace gatesim {
namespace {

constexpr int kUsageError = 2;

constexpr const char* kSynopsis =
    "Usage: gatesim [-q] [-W] [--explain] [--stats] ACTION... [-- VECTOR_FILE...]\n";

constexpr const char* kDescription =
    "gatesim: simulate a network of logic gates with the values -1 (undefined), 0 and 1.\n"
    "The actions run in the order given, on one set of tables, as the window's buttons do.\n";

constexpr const char* kFooter = R"(
Actions may repeat and run in the order given; at least one is required.
The whole command line is checked before any action runs. --output, --expect
and --vcd apply to the runs that follow them, so they must come before a run.
A FILE of "-" is standard input for --load and --run (once per command) and
standard output for --output; after "--", every argument is a vector file to
run, even one that starts with "-".

Within one command no run writes a file that it or an earlier action reads,
and a run's output, VCD and expected files are three different files.

Expected outputs (--expect): each line holds one entry per output, "0", "1",
"-1" or "x" (any value); each mismatch is reported on standard error with the
vector's number and where it starts in the vector file, then a summary line.

Standard output is a copy of the output lines, as tee makes one: when its
reader goes away, the copy stops and the run goes on into the output file.

Imports (--import) read ISCAS .bench, AIGER (.aag, .aig) and BLIF (.blif)
circuits; a fault in the file is reported as FILE:LINE and leaves the tables
as they were. Vector files (--random-vectors, --exhaustive-vectors) hold one
0/1 character per input name and a line per vector, without a line end
after the last, so a run reads exactly the vectors written.

Exit status:
  0  every action was carried out (and every checked run matched)
  1  a file could not be opened, read, written or imported (later actions are not run)
  2  usage error (nothing was run)
  3  a run did not match its expected outputs (everything else succeeded)

Examples:
  gatesim --load 'Popis site.txt' --output Vystup.txt --run Vstupy.txt
  gatesim --import c17.bench --exhaustive-vectors all.vec --run all.vec
  gatesim --import c6288.bench --count 10000 --random-vectors vec.txt --run vec.txt)";

// CLI11's help with gatesim's own synopsis line.
class GatesimFormatter : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App*, std::string) const override { return kSynopsis; }
};

// The options that become actions, in the order CLI11 saw them.
struct ActionOptions {
  std::map<const CLI::Option*, Action::Kind> kinds;
  std::vector<std::string> loads, outputs, expects, vcds, runs;
  std::vector<std::string> imports, formats, random_files, exhaustive_files, counts, seeds;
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
                       "the file name's extension; the default)")
            ->check(CLI::IsMember({"bench", "aiger", "blif", "auto"}))] = Action::Kind::kFormat;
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
                       "the seed of the --random-vectors after it (default 1)")] =
      Action::Kind::kSeed;
}

void DeclareOptions(CLI::App& app, CommandLine& command, ActionOptions& actions) {
  app.formatter(std::make_shared<GatesimFormatter>());
  app.footer(kFooter);
  app.set_version_flag("--version", std::string("gatesim ") + kGatesimVersion);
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
  DeclareVectorFileOptions(app, actions);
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
    if (kind->second != Action::Kind::kDump) action.file = option->results().at(occurrence);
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
    if (action.kind == Action::Kind::kFormat) format = action.file;
    if (action.kind == Action::Kind::kImport && !ChooseFormat(format, action.file)) {
      return "--import '" + action.file +
             "': the format is not known from the file name; give --format bench, aiger or blif "
             "before it";
    }
    std::uint64_t value = 0;
    if ((action.kind == Action::Kind::kCount || action.kind == Action::Kind::kSeed) &&
        !ParseWholeNumber(action.file, value)) {
      return std::string(LongName(action.kind)) + " '" + action.file +
             "' is not a whole number from 0 to 18446744073709551615";
    }
  }
  return {};
}

// What makes a list of actions meaningless even though every option parsed;
// empty when there is nothing.
std::string CheckActions(const std::vector<Action>& actions) {
  if (actions.empty()) return "no action given";
  if (std::string problem = CheckImportSettings(actions); !problem.empty()) return problem;
  auto last_run = std::find_if(actions.rbegin(), actions.rend(),
                               [](const Action& a) { return a.kind == Action::Kind::kRun; });
  for (auto after = actions.rbegin(); after != last_run; ++after) {
    if (after->kind == Action::Kind::kOutput || after->kind == Action::Kind::kExpect ||
        after->kind == Action::Kind::kVcd) {
      return std::string(LongName(after->kind)) + " '" + after->file +
             "' stands after the last --run and applies to no run";
    }
  }
  std::string output, expected;
  for (const Action& action : actions) {
    if (action.kind == Action::Kind::kOutput) output = action.file;
    if (action.kind == Action::Kind::kExpect) expected = action.file;
    if (action.kind == Action::Kind::kRun && output == "-" && !expected.empty()) {
      return "--expect '" + expected + "' needs an output file to read back, not '-'";
    }
  }
  int standard_input_reads = 0;
  for (const Action& action : actions) {
    if (action.file != "-") continue;
    if (action.kind == Action::Kind::kExpect || action.kind == Action::Kind::kVcd) {
      return std::string(LongName(action.kind)) + " cannot be '-' (standard input or output)";
    }
    if (action.kind == Action::Kind::kLoad || action.kind == Action::Kind::kRun) {
      if (++standard_input_reads > 1) return "standard input ('-') can be read only once";
    }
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

// The position of the "--" that ends the options, or argc. An option that
// takes a value takes the next argument whatever it is, "--" included; the
// declared options say which those are.
int EndOfOptions(const CLI::App& app, int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) return i;
    const CLI::Option* option = app.get_option_no_throw(argv[i]);
    if (option && option->get_items_expected_min() > 0) ++i;
  }
  return argc;
}

}  // namespace

bool ParseWholeNumber(const std::string& text, std::uint64_t& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

ParseOutcome ParseCommandLine(int argc, const char* const* argv) {
  CLI::App app{kDescription, "gatesim"};
  CommandLine command;
  ActionOptions options;
  DeclareOptions(app, command, options);

  const int end_of_options = EndOfOptions(app, argc, argv);
  try {
    app.parse(end_of_options, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() != 0) return UsageError(error.what());
    std::ostringstream out, err;
    app.exit(error, out, err);
    return ParseOutcome{std::nullopt, out.str(), false, 0};
  }
  command.actions = ActionsInOrder(app, options);
  for (int i = end_of_options + 1; i < argc; ++i) {
    command.actions.push_back({Action::Kind::kRun, argv[i]});
  }
  if (std::string problem = CheckActions(command.actions); !problem.empty()) {
    return UsageError(problem);
  }
  return ParseOutcome{std::move(command), {}, false, 0};
}

}  // namespace gatesim
