#include "cli/command.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "cli/run_report.h"
#include "network/description_reader.h"
#include "network/table_dump.h"
#include "simulation/vector_run.h"

namespace gatesim {
namespace {

constexpr int kFileFailure = 1;

FileStatus FlushOut(std::FILE* out) {
  if (std::fflush(out) != 0 || std::ferror(out)) return ErrorFromErrno("standard output", errno);
  return std::nullopt;
}

FileStatus WriteOut(std::FILE* out, const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
    return ErrorFromErrno("standard output", errno);
  }
  return std::nullopt;
}

FileStatus RunOne(const CommandLine& command, NetworkTables& tables, const std::string& input,
                  const std::string& output, RunOptions options, std::FILE* err,
                  bool show_progress) {
  ProgressDisplay progress(err, show_progress);
  options.progress = progress.Sink();
  auto start = std::chrono::steady_clock::now();
  RunResult result = RunVectors(tables, input, output, options);
  std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  progress.Clear();
  if (command.stats && !result.error) {
    std::fprintf(err, "gatesim: %s\n", FormatRunStats(input, result, seconds.count()).c_str());
  }
  return result.error;
}

}  // namespace

int RunCommand(const CommandLine& command, NetworkTables& tables, std::FILE* out, std::FILE* err,
               bool flush_each_line, bool show_progress) {
  std::string output_path = kDefaultOutputFile;
  RunOptions options;
  options.echo = command.quiet ? nullptr : out;
  options.flush_echo_each_line = flush_each_line;

  for (const Action& action : command.actions) {
    FileStatus error;
    switch (action.kind) {
      case Action::Kind::kLoad:
        error = LoadDescription(tables, action.file);
        break;
      case Action::Kind::kOutput:
        output_path = action.file;
        break;
      case Action::Kind::kRun:
        error = RunOne(command, tables, action.file, output_path, options, err, show_progress);
        break;
      case Action::Kind::kDump:
        error = WriteOut(out, DumpTables(tables));
        break;
    }
    if (!error) error = FlushOut(out);
    if (error) {
      FlushOut(out);
      std::fprintf(err, "gatesim: %s\n", error->Message().c_str());
      return kFileFailure;
    }
  }
  if (FileStatus error = FlushOut(out)) {
    std::fprintf(err, "gatesim: %s\n", error->Message().c_str());
    return kFileFailure;
  }
  return 0;
}

int GatesimMain(int argc, const char* const* argv) {
  ParseOutcome parsed = ParseCommandLine(argc, argv);
  if (!parsed.command) {
    std::fputs(parsed.message.c_str(), parsed.message_is_error ? stderr : stdout);
    return parsed.exit_status;
  }
  // The process ends right after the actions: freeing millions of map nodes
  // one by one would take longer than many runs, so the tables stay
  // allocated (still reachable, so leak checkers stay quiet).
  static NetworkTables* tables = new NetworkTables;
  return RunCommand(*parsed.command, *tables, stdout, stderr, ::isatty(STDOUT_FILENO) != 0,
                    ::isatty(STDERR_FILENO) != 0);
}

}  // namespace gatesim
