#include "cli/action_checks.h"

#include <algorithm>

#include "cli/settings.h"
#include "import/circuit_import.h"
#include "io/quoting.h"

namespace gatesim {
namespace {

using Kind = Action::Kind;

std::string Long(Kind kind) { return ActionOptionName(kind); }

// Each value on its own: its form, and "-" where no stream can stand.
std::string CheckValue(Action& action) {
  const ActionEntry& entry = SpecOf(action.kind);
  if (entry.value == ValueKind::kFile && !entry.takes_stdio && action.file == "-") {
    return Long(action.kind) + " cannot be '-' (standard input or output)";
  }
  return entry.parse != nullptr ? entry.parse(action) : std::string();
}

bool Present(const std::vector<Action>& actions, Kind kind) {
  return std::any_of(actions.begin(), actions.end(),
                     [kind](const Action& action) { return action.kind == kind; });
}

// "--run, --test or --test-all": what a setting applies to, the others only
// when the command has them.
std::string AppliesTo(const ActionEntry& entry, const std::vector<Action>& actions) {
  std::vector<std::string> names;
  for (Kind kind : entry.applies_to) names.push_back(Long(kind));
  for (Kind kind : entry.also_to) {
    if (Present(actions, kind)) names.push_back(Long(kind));
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  }
  return text;
}

bool AppliesToKind(const ActionEntry& entry, Kind kind) {
  return std::count(entry.applies_to.begin(), entry.applies_to.end(), kind) +
             std::count(entry.also_to.begin(), entry.also_to.end(), kind) >
         0;
}

// A setting that stands after the last action it applies to, such as
// "--output o.txt stands after the last --run and applies to no run".
std::string CheckSettingsApply(const std::vector<Action>& actions) {
  for (const ActionEntry& entry : ActionTable()) {
    if (!entry.setting) continue;
    auto last_use = std::find_if(actions.rbegin(), actions.rend(),
                                 [&](const Action& a) { return AppliesToKind(entry, a.kind); });
    auto after = std::find_if(actions.rbegin(), last_use,
                              [&](const Action& a) { return a.kind == entry.kind; });
    if (after == last_use) continue;
    const bool file = entry.value == ValueKind::kFile;
    return Long(entry.kind) + " " + (file ? QuoteFileName(after->file) : QuoteName(after->file)) +
           " stands after the last " + AppliesTo(entry, actions) + " and applies to " +
           entry.applies_to_none;
  }
  return {};
}

// A --faults-format, --fault-list or --fault-shard before runs none of which
// writes a fault report would otherwise be passed over without a word.
std::string CheckFaultSettingsUsed(const std::vector<Action>& actions) {
  std::vector<bool> reported(actions.size(), false);  // a run that writes a fault report
  Settings settings;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    settings.Apply(actions[i]);
    reported[i] = !settings.faults.empty() && actions[i].kind == Kind::kRun;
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
    return Long(action.kind) + " " + value +
           " applies to no fault report (no run after it has --faults FILE)";
  }
  return {};
}

// What an action needs of the settings in force.
std::string CheckAgainstSettings(const Action& action, const Settings& settings) {
  if (action.kind == Kind::kImport && !ChooseFormat(settings.format, action.file)) {
    return "--import " + QuoteFileName(action.file) +
           ": the format is not known from the file name; give --format bench, aiger or blif "
           "before it";
  }
  const bool made = action.kind == Kind::kTestAll || action.kind == Kind::kTestRandom ||
                    action.kind == Kind::kProve;
  if (made && settings.reference.empty()) {
    return Long(action.kind) +
           " needs a --reference before it (the network whose outputs are expected)";
  }
  if (IsTest(action.kind) && !settings.expected.empty()) {
    // Its rows are the run's expected outputs; two would disagree on the
    // verdict.
    const std::string test =
        action.kind == Kind::kTest ? "--test " + QuoteFileName(action.file) : Long(action.kind);
    return test + ": --expect " + QuoteFileName(settings.expected) + " is in force, but a test" +
           (action.kind == Kind::kTest ? " table" : "") +
           " checks its own run (give --expect '' before it)";
  }
  if (action.kind == Kind::kRun && settings.output == "-" && !settings.expected.empty()) {
    return "--expect " + QuoteFileName(settings.expected) +
           " needs an output file to read back, not '-'";
  }
  return {};
}

std::string CheckStandardInput(const std::vector<Action>& actions) {
  int reads = 0;
  for (const Action& action : actions) {
    const bool reads_input =
        action.kind == Kind::kLoad || action.kind == Kind::kRun || action.kind == Kind::kTest;
    if (action.file == "-" && reads_input && ++reads > 1) {
      return "standard input ('-') can be read only once";
    }
  }
  return {};
}

}  // namespace

std::string CheckActions(std::vector<Action>& actions) {
  if (actions.empty()) return "no action given";
  for (Action& action : actions) {
    if (std::string problem = CheckValue(action); !problem.empty()) return problem;
  }
  if (std::string problem = CheckSettingsApply(actions); !problem.empty()) return problem;
  Settings settings;
  for (const Action& action : actions) {
    if (settings.Apply(action)) continue;
    if (std::string problem = CheckAgainstSettings(action, settings); !problem.empty()) {
      return problem;
    }
  }
  if (std::string problem = CheckFaultSettingsUsed(actions); !problem.empty()) return problem;
  return CheckStandardInput(actions);
}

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
  const bool tested = std::any_of(
      command.actions.begin(), command.actions.end(),
      [](const Action& action) { return IsTest(action.kind) || action.kind == Kind::kProve; });
  if (!command.report.empty() && !tested) {
    return "--report " + QuoteFileName(command.report) +
           ": the command has no --test, --test-all, --test-random or --prove to report on";
  }
  return {};
}

}  // namespace gatesim
