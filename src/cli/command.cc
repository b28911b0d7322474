#include "cli/command.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "cli/run_report.h"
#include "diagnostics/description_lint.h"
#include "diagnostics/expected_check.h"
#include "diagnostics/run_warnings.h"
#include "diagnostics/undefined_explainer.h"
#include "diagnostics/vcd_writer.h"
#include "io/quoting.h"
#include "io/text_input.h"
#include "network/description_reader.h"
#include "network/table_dump.h"
#include "simulation/vector_run.h"

namespace gatesim {
namespace {

constexpr int kFileFailure = 1;
constexpr int kMismatch = 3;

FileStatus FlushOut(std::FILE* out) {
  if (std::fflush(out) != 0 || std::ferror(out))
    return StreamErrorFromErrno("standard output", errno);
  return std::nullopt;
}

FileStatus WriteOut(std::FILE* out, const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
    return StreamErrorFromErrno("standard output", errno);
  }
  return std::nullopt;
}

// Loads like the plain load, and reports on `err` what in the text reads
// differently from what its author probably meant.
FileStatus LoadWithWarnings(NetworkTables& tables, const std::string& path, std::FILE* err) {
  std::string text;
  if (FileStatus error = ReadTextFile(path, text)) return error;
  LoadDescriptionText(tables, text);
  for (const Diagnostic& diagnostic : LintDescription(text)) {
    std::fprintf(err, "%s\n", FormatWarning(path, diagnostic).c_str());
  }
  return std::nullopt;
}

// Hands every vector to each observer in turn.
class Observers : public VectorObserver {
 public:
  void Add(VectorObserver* observer) { observers_.push_back(observer); }
  VectorObserver* AsOne() {
    if (observers_.empty()) return nullptr;
    return observers_.size() == 1 ? observers_[0] : this;
  }
  void OnVector(std::uint64_t vector_number, const NetworkTables& tables,
                std::string_view line) override {
    for (VectorObserver* observer : observers_) observer->OnVector(vector_number, tables, line);
  }

 private:
  std::vector<VectorObserver*> observers_;
};

// The state that actions pass on to the actions after them.
struct Session {
  Session(NetworkTables& tables_in, std::FILE* out_in, std::FILE* err_in)
      : tables(tables_in), out(out_in), err(err_in) {}

  NetworkTables& tables;
  std::FILE* out;
  std::FILE* err;
  RunOptions options;
  std::string output_path = kDefaultOutputFile;
  std::string expected_path;  // empty: no checking
  std::string vcd_path;       // empty: no waveform
  bool warnings = false;
  bool description_loaded = false;
  bool explain = false;
  bool stats = false;
  bool show_progress = false;
  bool any_mismatch = false;

  // One run, with the progress line of long runs and the --stats summary.
  RunResult TimedRun(const std::string& vector_path, RunOptions run_options) {
    ProgressDisplay progress(err, show_progress);
    run_options.progress = progress.Sink();
    auto start = std::chrono::steady_clock::now();
    RunResult result = RunVectors(tables, vector_path, output_path, run_options);
    std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    progress.Clear();
    if (stats && !result.error) {
      std::fprintf(err, "gatesim: %s\n",
                   FormatRunStats(vector_path, result.counts, seconds.count()).c_str());
    }
    return result;
  }

  // Runs with the waveform and explanations that were asked for.
  RunResult ObservedRun(const std::string& vector_path) {
    Observers observers;
    UndefinedExplainer explainer(
        [this](const std::string& line) { std::fprintf(err, "gatesim: %s\n", line.c_str()); });
    if (explain) observers.Add(&explainer);
    VcdWriter vcd;
    if (!vcd_path.empty()) {
      // The waveform file is only touched once the vector file is known to open.
      TextInput probe;
      if (FileStatus error = probe.Open(vector_path)) return {error, {}};
      if (FileStatus error = vcd.Open(vcd_path)) return {error, {}};
      observers.Add(&vcd);
    }
    RunOptions observed = options;
    observed.observer = observers.AsOne();
    RunResult run = TimedRun(vector_path, observed);
    if (!vcd_path.empty()) {
      FileStatus vcd_error = vcd.Close();
      if (!run.error) run.error = vcd_error;
    }
    return run;
  }

  FileStatus Run(const std::string& vector_path) {
    RunResult run =
        explain || !vcd_path.empty() ? ObservedRun(vector_path) : TimedRun(vector_path, options);
    if (run.error || expected_path.empty()) return run.error;
    if (FileStatus error = FlushOut(out)) return error;
    ExpectedCheck check = CheckExpected(
        {vector_path, output_path, expected_path}, tables.OutputNames, tables.InputNames.size(),
        [this](const std::string& line) { std::fprintf(err, "%s\n", line.c_str()); });
    if (check.error) return check.error;
    std::string summary = "gatesim: " + QuoteFileName(expected_path) + ": " +
                          std::to_string(check.compared) + " vectors compared, " +
                          std::to_string(check.mismatched) + " mismatched";
    if (check.not_compared > 0) {
      summary += ", " + std::to_string(check.not_compared) +
                 " not compared (the vector at the end of the file)";
    }
    if (check.surplus_lines > 0) {
      summary += ", " + std::to_string(check.surplus_lines) + " expected lines without a vector";
    }
    std::fprintf(err, "%s\n", summary.c_str());
    any_mismatch = any_mismatch || !check.Passed();
    return std::nullopt;
  }

  FileStatus Carry(const Action& action) {
    switch (action.kind) {
      case Action::Kind::kLoad:
        description_loaded = true;
        return warnings ? LoadWithWarnings(tables, action.file, err)
                        : LoadDescription(tables, action.file);
      case Action::Kind::kOutput:
        output_path = action.file;
        return std::nullopt;
      case Action::Kind::kExpect:
        expected_path = action.file;
        return std::nullopt;
      case Action::Kind::kVcd:
        vcd_path = action.file;
        return std::nullopt;
      case Action::Kind::kRun:
        if (warnings) {
          WarnBeforeRun(
              action.file, description_loaded, tables.InputNames.size(),
              [this](const std::string& line) { std::fprintf(err, "%s\n", line.c_str()); });
        }
        return Run(action.file);
      case Action::Kind::kDump:
        return WriteOut(out, DumpTables(tables));
    }
    return std::nullopt;
  }
};

int ReportFailure(std::FILE* out, std::FILE* err, const FileError& error) {
  FlushOut(out);
  std::fprintf(err, "gatesim: %s\n", error.Message().c_str());
  return kFileFailure;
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

  for (const Action& action : command.actions) {
    FileStatus error = session.Carry(action);
    if (!error) error = FlushOut(out);
    if (error) return ReportFailure(out, err, *error);
  }
  return session.any_mismatch ? kMismatch : 0;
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
