#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <map>
#include <sstream>

#include "gatesim_version.h"

namespace gatesim {
namespace {

constexpr int kUsageError = 2;

constexpr const char* kDescription =
    "gatesim: simulate a network of logic gates with the values -1 (undefined), 0 and 1.\n"
    "The actions run in the order given, on one set of tables, as the window's buttons do.\n";

constexpr const char* kFooter = R"(
Actions may repeat and run in the order given; at least one is required.
The whole command line is checked before any action runs.

Expected outputs (--expect): each line holds one entry per output, "0", "1",
"-1" or "x" (any value); each mismatch is reported on standard error with the
vector's number and where it starts in the vector file, then a summary line.

Exit status:
  0  every action was carried out (and every checked run matched)
  1  a file could not be opened, read or written (later actions are not run)
  2  usage error (nothing was run)
  3  a run did not match its expected outputs (everything else succeeded)

Example:
  gatesim --load 'Popis site.txt' --output Vystup.txt --run Vstupy.txt)";

}  // namespace

ParseOutcome ParseCommandLine(int argc, const char* const* argv) {
  CLI::App app{kDescription, "gatesim"};
  app.footer(kFooter);
  app.set_version_flag("--version", std::string("gatesim ") + kGatesimVersion);

  bool quiet = false, warnings = false, explain = false, stats = false;
  std::vector<std::string> loads, outputs, expects, vcds, runs;
  app.add_flag("-q,--quiet", quiet, "do not copy output lines to standard output");
  app.add_flag("-W,--warnings", warnings,
               "report, for every load, what reads differently than meant (FILE:LINE:COLUMN)");
  app.add_flag("--stats", stats,
               "after each run, print vectors, passes, gate evaluations and their rates on "
               "standard error");
  CLI::Option* load =
      app.add_option("-l,--load", loads,
                     "read a network description into the tables (adds to what earlier loads left)")
          ->type_name("FILE")
          ->allow_extra_args(false);
  CLI::Option* output = app.add_option("-o,--output", outputs,
                                       "the output file of the runs that follow (default "
                                       "\"Vystup.txt\" in the current folder)")
                            ->type_name("FILE")
                            ->allow_extra_args(false);
  CLI::Option* expect = app.add_option("-e,--expect", expects,
                                       "check the runs that follow against expected output lines "
                                       "('' turns checking off); exit status 3 on a mismatch")
                            ->type_name("FILE")
                            ->allow_extra_args(false);
  CLI::Option* vcd = app.add_option("--vcd", vcds,
                                    "the runs that follow also write a Value Change Dump "
                                    "waveform to FILE ('' turns it off)")
                         ->type_name("FILE")
                         ->allow_extra_args(false);
  app.add_flag("--explain", explain,
               "for every vector with an undefined output, tell on standard error what kept "
               "it undefined");
  CLI::Option* run = app.add_option("-r,--run", runs,
                                    "run an input vector file: output lines to the output file "
                                    "and, unless --quiet, the same lines on standard output")
                         ->type_name("FILE")
                         ->allow_extra_args(false);
  CLI::Option* dump = app.add_flag("-d,--dump")
                          ->description("print the tables on standard output as one JSON object");

  ParseOutcome outcome;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    std::ostringstream out, err;
    int status = app.exit(error, out, err);
    outcome.exit_status = status == 0 ? 0 : kUsageError;
    outcome.message_is_error = status != 0;
    outcome.message = status == 0 ? out.str() : err.str() + app.help();
    return outcome;
  }

  CommandLine command;
  command.quiet = quiet;
  command.warnings = warnings;
  command.explain = explain;
  command.stats = stats;
  const std::map<const CLI::Option*, Action::Kind> kinds = {
      {load, Action::Kind::kLoad}, {output, Action::Kind::kOutput}, {expect, Action::Kind::kExpect},
      {vcd, Action::Kind::kVcd},   {run, Action::Kind::kRun},       {dump, Action::Kind::kDump},
  };
  std::map<const CLI::Option*, std::size_t> seen;
  for (const CLI::Option* option : app.parse_order()) {
    auto kind = kinds.find(option);
    if (kind == kinds.end()) continue;
    std::size_t occurrence = seen[option]++;
    Action action{kind->second, {}};
    if (kind->second != Action::Kind::kDump) action.file = option->results().at(occurrence);
    command.actions.push_back(std::move(action));
  }
  if (command.actions.empty()) {
    outcome.exit_status = kUsageError;
    outcome.message_is_error = true;
    outcome.message = "gatesim: no action given\n" + app.help();
    return outcome;
  }
  outcome.command = std::move(command);
  return outcome;
}

}  // namespace gatesim
