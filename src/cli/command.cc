#include "cli/command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "cli/file_roles.h"
#include "cli/interrupt.h"
#include "cli/session.h"
#include "cli/settings.h"
#include "io/file_identity.h"
#include "io/whole_file.h"

namespace gatesim {
namespace {

constexpr int kFileFailure = 1;
constexpr int kMismatch = 3;
constexpr int kUndecided = 4;

// Settings only change what later actions do; every other action reads
// or adds to the tables.
bool ReadsTables(const Action& action) { return !SpecOf(action.kind).setting; }

int ReportFailure(std::FILE* out, std::FILE* err, const FileError& error) {
  std::fflush(out);
  std::fprintf(err, "gatesim: %s\n", error.Message().c_str());
  return kFileFailure;
}

// The progress line is rewritten in place on a terminal; output lines on the
// same terminal would land in the middle of it, so it is shown only when
// standard output goes elsewhere or nothing is copied there (--quiet).
bool ProgressFitsOnStandardError(bool quiet) {
  if (::isatty(STDERR_FILENO) == 0) return false;
  if (quiet || ::isatty(STDOUT_FILENO) == 0) return true;
  struct stat out_info {
  }, err_info{};
  return ::fstat(STDOUT_FILENO, &out_info) == 0 && ::fstat(STDERR_FILENO, &err_info) == 0 &&
         out_info.st_rdev != err_info.st_rdev;
}

// A standard stream that was closed (2>&-) is held by /dev/null opened the
// wrong way round: a file opened later cannot take its number (messages
// would land in a VCD or output file), and using the stream still fails with
// "Bad file descriptor" as before.
void HoldClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      // The lowest free number: `fd` itself, as the lower ones are open.
      ::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    }
  }
}

// Every report the command writes: the test report, and the fault reports
// and counterexample tables in force at a run or a proof (a path that a
// later setting replaced before any action used it is no report).
std::vector<std::string> ReportFiles(const CommandLine& command) {
  std::vector<std::string> files;
  if (!command.report.empty()) files.push_back(command.report);
  Settings settings;
  for (const Action& action : command.actions) {
    if (settings.Apply(action)) continue;
    const std::string& file = action.kind == Action::Kind::kRun     ? settings.faults
                              : action.kind == Action::Kind::kProve ? settings.counterexample
                                                                    : std::string();
    if (!file.empty() && std::find(files.begin(), files.end(), file) == files.end()) {
      files.push_back(file);
    }
  }
  return files;
}

// Whether `report` is also a file that an action reads or writes, the
// default output file or a standard stream: such a clash is refused, and
// the file is not a report to remove.
bool NamedOtherwise(const CommandLine& command, const std::string& report,
                    const CommandStreams& streams) {
  const FileIdentity identity = IdentifyPath(report);
  if (SameFile(identity, IdentifyPath(kDefaultOutputFile)) || SameFile(identity, streams.input) ||
      SameFile(identity, streams.output) || SameFile(identity, streams.error)) {
    return true;
  }
  return std::any_of(command.actions.begin(), command.actions.end(), [&](const Action& action) {
    return action.kind != Action::Kind::kFaults && action.kind != Action::Kind::kCounterexample &&
           SpecOf(action.kind).value == ValueKind::kFile && !action.file.empty() &&
           SameFile(identity, IdentifyPath(action.file));
  });
}

// A report is whole or absent: whatever stands at a report's path from
// before goes before the first action, so that a command that ends early
// (also one refused for its files) leaves no earlier report to stand for
// one it did not write. A report that can never be written is found out
// now rather than after every run.
FileStatus ClearReports(const CommandLine& command, const CommandStreams& streams,
                        const std::optional<FileError>& refused,
                        std::map<std::string, unsigned>& modes) {
  // The file a refusal names is left as it was, as the refusal says.
  const std::optional<FileIdentity> clash =
      refused ? std::optional<FileIdentity>(IdentifyPath(refused->path)) : std::nullopt;
  for (const std::string& file : ReportFiles(command)) {
    if (NamedOtherwise(command, file, streams)) continue;
    if (clash && SameFile(IdentifyPath(file), *clash)) continue;
    if (FileStatus error = CheckWholeFileDestination(file)) return error;
    std::optional<unsigned> mode;
    if (FileStatus error = RemoveStaleFile(file, &mode)) return error;
    if (mode) modes.emplace(file, *mode);
  }
  return std::nullopt;
}

}  // namespace

int RunCommand(const CommandLine& command, NetworkTables& tables, std::FILE* out, std::FILE* err,
               bool flush_each_line, bool show_progress) {
  Session session(tables, out, err);
  session.options.echo = command.quiet ? nullptr : out;
  session.options.flush_echo_each_line = flush_each_line;
  session.warnings = command.warnings;
  session.explain = command.explain;
  session.stats = command.stats;
  session.show_progress = show_progress;

  const std::vector<Action>& actions = command.actions;
  // Every role is checked before the first action, so that a refused
  // command leaves every file as it was, but for the reports it names.
  const CommandStreams streams{IdentifyDescriptor(STDIN_FILENO), IdentifyDescriptor(fileno(out)),
                               !command.quiet, IdentifyDescriptor(fileno(err))};
  std::optional<FileError> refused = FindRoleClash(actions, streams, command.report);
  FileStatus cleared = ClearReports(command, streams, refused, session.report_modes);
  if (refused) return ReportFailure(out, err, *refused);
  if (cleared) return ReportFailure(out, err, *cleared);
  TestReport report;
  if (!command.report.empty()) session.report = &report;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const Action& action = actions[i];
    session.tables_read_later = std::any_of(actions.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                            actions.end(), ReadsTables);
    FileStatus error = session.Carry(action);
    if (CaughtSignal() != 0) return ReportInterrupted(out, err);
    if (!error) error = session.FlushOut(action.kind != Action::Kind::kDump);
    if (error) return ReportFailure(out, err, *error);
  }
  if (!command.report.empty()) {
    const std::string text = command.report_format == "json" ? report.Json() : report.JUnitXml();
    if (FileStatus error =
            WriteWholeFile(command.report, text, session.ReportMode(command.report))) {
      return ReportFailure(out, err, *error);
    }
  }
  return session.any_mismatch ? kMismatch : session.any_undecided ? kUndecided : 0;
}

int GatesimMain(int argc, const char* const* argv) {
  HoldClosedStandardStreams();
  ParseOutcome parsed = ParseCommandLine(argc, argv);
  if (!parsed.command) {
    if (parsed.message_is_error) {
      std::fputs(parsed.message.c_str(), stderr);
      return parsed.exit_status;
    }
    // The help or the version: losing it is an error, as for GNU tools.
    if (std::fputs(parsed.message.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
      std::fprintf(stderr, "gatesim: write error: %s\n", std::strerror(errno));
      return kFileFailure;
    }
    return parsed.exit_status;
  }
  // The process ends right after the actions: freeing millions of map nodes
  // one by one would take longer than many runs, so the tables stay
  // allocated (still reachable, so leak checkers stay quiet).
  static NetworkTables* tables = new NetworkTables;
  // A reader of standard output that goes away ends the copy, not the run.
  std::signal(SIGPIPE, SIG_IGN);
  return EndLikeCaughtSignal(RunCommand(*parsed.command, *tables, stdout, stderr,
                                        ::isatty(STDOUT_FILENO) != 0,
                                        ProgressFitsOnStandardError(parsed.command->quiet)));
}

}  // namespace gatesim
