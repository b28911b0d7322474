/*
 * Turns argv into either a checked list of actions or a message with an exit status.
 * ParseCommandLine declares the options from the action table, has them spelled out by their long
 * names, lets CLI11 parse them, and then rebuilds the order of the actions from the order CLI11
 * recorded. CLI11 writes through references into a CommandLine and an OptionValues, so both must
 * stay in place until the parse is done. Files after "--" bypass CLI11 and join the list as runs
 * before the final checks. The help text is laid out from the same declared options.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

#include "cli/action_checks.h"
#include "cli/gnu_options.h"
#include "gatesim_version.h"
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

// The raw string opens with a line break, which leaves a blank line between the option list and
// this text; the last line has none, so make_help adds it.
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
--reference, or a reference without outputs) is an error. A test writes its
output lines only to a file that --output names.

Reports (--report, --faults) are written whole or not at all: under a
temporary name beside the file, renamed onto it when complete. A command
that ends early (an error, a signal) leaves no report it did not finish:
each report file it names is removed before the first action. A usage
error (exit status 2) changes no file.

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
  3  a run did not match its expected outputs, a test failed or a proof
     found a difference (everything else succeeded)
  4  a proof was left undecided by --prove-limit (nothing failed)
A run interrupted by SIGINT (Ctrl-C) or SIGTERM keeps the whole lines it
computed and ends by that signal (a shell shows 130 or 143).

Examples:
  gatesim --load 'Popis site.txt' --output Vystup.txt --run Vstupy.txt
  gatesim --import c17.bench --exhaustive-vectors all.vec --run all.vec
  gatesim --import c6288.bench --count 10000 --random-vectors vec.txt -r vec.txt
  gatesim -q --load adder4/description.txt --test adder4/table.txt
  gatesim -q -l adder4/description.txt --reference adder4/adder.bench --test-all)";

constexpr std::size_t kHelpWidth = 80;
// Descriptions therefore get 80 - 29 = 51 characters a line.
constexpr std::size_t kDescriptionColumn = 29;

// `text` broken at blanks into lines of at most `width` characters, every
// line but the first indented by `indent` blanks.
std::string Wrap(const std::string& text, std::size_t indent, std::size_t width) {
  // `line` is the line being filled and `wrapped` holds the finished ones, each already followed
  // by the indent of its successor. With indent 2 and width 5, "ab cd ef" gives "ab cd", then "ef"
  // after two blanks.
  std::string wrapped, line;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    // The 1 is the blank before the word. A word longer than `width` is not split: it gets a line
    // of its own that runs over, and the test for an empty line keeps it from leaving a blank line
    // before it.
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
  // Four blanks take the place of "-l, ", so long names line up whether or not there is a short
  // one.
  names += option.get_snames().empty() ? "    " : "-" + option.get_snames()[0] + ", ";
  // Every option needs a long name: at(0) throws without one, here and in the other places that
  // look an option up by name.
  names += "--" + option.get_lnames().at(0);
  // A minimum of zero values marks a flag, which shows no value name.
  if (option.get_items_expected_min() > 0) {
    std::string type = option.get_type_name();
    // Only the part before a colon is shown; without a colon, find gives npos and substr keeps the
    // whole name.
    names += " " + type.substr(0, type.find(':'));
  }
  // At least two blanks must separate the names from the description. "      --report-format NAME"
  // has 26 characters and gets 3 blanks; from 28 characters on, the description starts on the next
  // line instead.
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
    // The options come in the order of their declaration, where help and version are first, so
    // their lines are gathered in `last` and appended after the others.
    for (const CLI::Option* option : app->get_options()) {
      const std::string& name = option->get_lnames().at(0);
      (name == "help" || name == "version" ? last : help) += OptionHelp(*option);
    }
    return help + last + kFooter + "\n";
  }
};

// The values of the options, in CLI11's hands until the parse is done.
struct OptionValues {
  // Holds only the options that are actions; ActionsInOrder skips an option it does not find here,
  // such as --quiet or --report.
  std::map<const CLI::Option*, Action::Kind> kinds;
  // CLI11 keeps a reference to each vector. A map leaves its elements where they are as more kinds
  // are added, so the earlier references stay valid.
  std::map<Action::Kind, std::vector<std::string>> values;
  std::vector<std::string> reports, report_formats;  // for the whole command: the last counts
};

const char* TypeName(ValueKind kind) {
  switch (kind) {
    case ValueKind::kFile:
      return "FILE";
    case ValueKind::kNumber:
      return "N";
    case ValueKind::kName:
      return "NAME";
    case ValueKind::kShard:
      return "K/N";
    case ValueKind::kNone:
      break;
  }
  return "";
}

CLI::Option* AddValueOption(CLI::App& app, const std::string& names, std::vector<std::string>& into,
                            const char* type_name, const std::string& help) {
  // An option bound to a vector would otherwise take several values at one occurrence. Limiting it
  // to one makes the n-th result belong to the n-th occurrence, which ActionsInOrder relies on.
  return app.add_option(names, into, help)->type_name(type_name)->allow_extra_args(false);
}

CLI::Option* DeclareAction(CLI::App& app, const ActionEntry& entry, OptionValues& values) {
  // A flag is bound to no variable; its occurrences are found through the parse order alone.
  if (entry.value == ValueKind::kNone) return app.add_flag(entry.names)->description(entry.help);
  return AddValueOption(app, entry.names, values.values[entry.kind], TypeName(entry.value),
                        entry.help);
}

// The options that are not actions, each just before the action it sits
// beside in --help.
void DeclareBefore(CLI::App& app, Action::Kind kind, CommandLine& command, OptionValues& values) {
  // The kinds tested here are anchors in the table: removing one of these entries from the table
  // would also remove the options declared beside it.
  if (kind == Action::Kind::kLoad) {
    app.add_flag("-q,--quiet", command.quiet, "do not copy output lines to standard output");
    app.add_flag("-W,--warnings", command.warnings,
                 "report what a load or a run reads differently than meant (FILE:LINE:COLUMN)");
    app.add_flag("--stats", command.stats,
                 "after each run, print vectors, passes, gate evaluations and their rates on "
                 "standard error");
  } else if (kind == Action::Kind::kRun) {
    app.add_flag("--explain", command.explain,
                 "for every vector with an undefined output, tell on standard error what kept "
                 "it undefined");
  } else if (kind == Action::Kind::kRandomVectors) {
    AddValueOption(app, "--report", values.reports, "FILE",
                   "after the last action, write what the tests found into FILE as JUnit XML "
                   "(one test case per table line)");
    AddValueOption(app, "--report-format", values.report_formats, "NAME",
                   "the format of --report: junit (the default) or json");
  }
}

void DeclareOptions(CLI::App& app, CommandLine& command, OptionValues& values) {
  app.formatter(std::make_shared<GatesimFormatter>());
  app.set_help_flag("-h,--help", "print this help and exit");
  app.set_version_flag("--version", std::string("gatesim ") + kGatesimVersion,
                       "print the version and exit");
  for (const ActionEntry& entry : ActionTable()) {
    DeclareBefore(app, entry.kind, command, values);
    // The option's address is the key, so the map is of use only while `app` lives.
    values.kinds[DeclareAction(app, entry, values)] = entry.kind;
  }
}

std::vector<Action> ActionsInOrder(const CLI::App& app, const OptionValues& values) {
  std::vector<Action> actions;
  // Counts how often each option has come up so far. For "-r a.vec --test-all -r b.vec" the parse
  // order names the run option twice, and counts 0 and 1 pick a.vec and b.vec from its results.
  std::map<const CLI::Option*, std::size_t> seen;
  for (const CLI::Option* option : app.parse_order()) {
    auto kind = values.kinds.find(option);
    if (kind == values.kinds.end()) continue;
    std::size_t occurrence = seen[option]++;
    // Only the kind and the text are set here; `number` and `shard` keep their defaults.
    Action action{kind->second, {}};
    if (SpecOf(kind->second).value != ValueKind::kNone) {
      action.file = option->results().at(occurrence);
    }
    actions.push_back(std::move(action));
  }
  return actions;
}

// `command` stays empty, which is how the caller knows that there is nothing to run. The message
// is passed without a prefix or a line end, as both are added here.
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
    // '\0' stays as the mark of an option without a short name.
    if (!option->get_snames().empty()) name.short_name = option->get_snames()[0][0];
    names.push_back(name);
  }
  return names;
}

// As getopt reads them, the first of --help and --version is the one that
// counts; CLI11 alone would always show the version. False when neither is
// given.
bool KeepFirstOfHelpAndVersion(std::vector<std::string>& arguments) {
  // Comparing whole arguments is enough because abbreviations and short forms are already spelled
  // out, and a value is attached to its option: "--load=--help" does not match.
  auto first = std::find_if(arguments.begin(), arguments.end(), [](const std::string& argument) {
    return argument == "--help" || argument == "--version";
  });
  if (first == arguments.end()) return false;
  const std::string other = *first == "--help" ? "--version" : "--help";
  // Every occurrence of the other one goes, wherever it stands: "--version --help" leaves only
  // "--version".
  std::erase(arguments, other);
  return true;
}

// CLI11 takes "--name=" for a name without a value; an empty value goes as
// an argument of its own, which it takes whatever it holds.
std::vector<std::string> SplitEmptyValues(const std::vector<std::string>& spelled) {
  std::vector<std::string> split;
  split.reserve(spelled.size() * 2);
  for (const std::string& argument : spelled) {
    // True when the first "=" is also the last character. "--load=" becomes "--load" and an empty
    // argument, while "--load=a=" has a value and is passed on whole.
    if (argument.find('=') == argument.size() - 1) {
      split.push_back(argument.substr(0, argument.size() - 1));
      split.emplace_back();
    } else {
      split.push_back(argument);
    }
  }
  return split;
}

}  // namespace

ParseOutcome ParseCommandLine(int argc, const char* const* argv) {
  CLI::App app{kDescription, "gatesim"};
  CommandLine command;
  OptionValues options;
  DeclareOptions(app, command, options);

  // This comes before CLI11 sees anything, so that abbreviations and joined short options follow
  // getopt's rules; it also sets aside what stands after "--".
  SpelledOut spelled = SpellOutOptions(OptionNames(app), argc, argv);
  if (!spelled.error.empty()) return UsageError(spelled.error);
  // Options were spelled out as "--name[=VALUE]"; what else stands before
  // "--" belongs to no option.
  const bool help_or_version = KeepFirstOfHelpAndVersion(spelled.arguments);
  for (const std::string& argument : spelled.arguments) {
    // A request for help or the version is not turned into a usage error here by a stray operand.
    if (!help_or_version && !argument.starts_with("--")) {
      return UsageError("extra operand " + QuoteFileName(argument) +
                        " (each file takes its option, as -r FILE, or stands after --)");
    }
  }
  const std::vector<std::string> split = SplitEmptyValues(spelled.arguments);
  std::vector<const char*> arguments = {argc > 0 ? argv[0] : "gatesim"};
  // These pointers refer to the strings in `split`, which must stay alive and unchanged until the
  // parse returns.
  for (const std::string& argument : split) arguments.push_back(argument.c_str());
  try {
    app.parse(static_cast<int>(arguments.size()), arguments.data());
  } catch (const CLI::ParseError& error) {
    // CLI11 reports --help and --version by throwing too, with exit code 0. Any other code is a
    // real error.
    if (error.get_exit_code() != 0) return UsageError(error.what());
    std::ostringstream out, err;
    // Lets CLI11 write the help, through GatesimFormatter, or the version into a string, so that
    // printing it is left to the caller.
    app.exit(error, out, err);
    return ParseOutcome{std::nullopt, out.str(), false, 0};
  }
  command.actions = ActionsInOrder(app, options);
  if (!options.reports.empty()) command.report = options.reports.back();
  if (!options.report_formats.empty()) command.report_format = options.report_formats.back();
  // These runs follow every action given as an option, so settings anywhere before "--" are in
  // force for them: "-- a.vec b.vec" adds two runs in that order.
  for (const std::string& file : spelled.after_end) {
    command.actions.push_back({Action::Kind::kRun, file});
  }
  // Whether each option was given is passed separately, since the fields alone cannot tell: an
  // empty `report` may be the default or a given empty value, and "junit" likewise.
  if (std::string problem =
          CheckReport(command, !options.reports.empty(), !options.report_formats.empty());
      !problem.empty()) {
    return UsageError(problem);
  }
  // Comes after the runs from "--" are added, so that they are checked with the rest and count as
  // actions that earlier settings can apply to.
  if (std::string problem = CheckActions(command.actions); !problem.empty()) {
    return UsageError(problem);
  }
  return ParseOutcome{std::move(command), {}, false, 0};
}

}  // namespace gatesim
