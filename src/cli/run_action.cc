// Runs of vector files: the output file and the copy, the --expect check,
// the --stats summary, and fault reports.
#include <unistd.h>

#include <chrono>

#include "cli/interrupt.h"
#include "cli/observation.h"
#include "cli/session.h"
#include "diagnostics/expected_check.h"
#include "faults/fault_report.h"
#include "faults/fault_run.h"
#include "faults/shard_identity.h"
#include "io/input_file.h"
#include "io/quoting.h"
#include "io/stream_names.h"
#include "io/whole_file.h"

namespace gatesim {
namespace {

// The names a run goes by in messages, and what it reads and writes
// instead of opening a file.
struct RunFiles {
  std::string vectors;
  std::string output;
  RunOptions options;
};

RunFiles Resolve(const Session& session, const std::string& vector_file) {
  RunFiles files{vector_file, session.settings.output, session.options};
  files.options.tables_read_after = session.tables_read_later;
  if (session.out_closed) files.options.echo = nullptr;
  if (vector_file == kStdioArgument) {
    files.vectors = kStandardInput;
    files.options.input_descriptor = STDIN_FILENO;
  }
  if (files.output == kStdioArgument) {
    files.output = kStandardOutput;
    files.options.output_descriptor = fileno(session.out);
    files.options.echo = nullptr;  // the lines go there once
  }
  return files;
}

// One run, with the progress line of long runs and the --stats summary.
RunResult TimedRun(Session& session, const RunFiles& files, RunOptions options) {
  InterruptGuard interruptible;
  options.stop = InterruptGuard::Flag();
  ProgressDisplay progress(session.err, session.show_progress);
  session.progress_line = &progress;
  options.progress = progress.Sink();
  const auto start = std::chrono::steady_clock::now();
  RunResult result = RunVectors(session.tables, files.vectors, files.output, options);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  progress.Clear();
  session.progress_line = nullptr;
  if (result.echo_closed) session.out_closed = true;
  if (session.stats && !result.error) {
    session.Tell(FormatRunStats(files.vectors, result.counts, seconds.count()));
  }
  return result;
}

FileStatus CheckRun(Session& session, const RunFiles& files, const RunResult& run) {
  if (FileStatus error = session.FlushOut()) return error;
  // What cannot be read twice (standard input, a pipe, a FIFO) is not
  // opened again for the vectors' places; the run tells which vector
  // started at the end of the file.
  const bool placed = files.options.input_descriptor < 0 && CanReadAgain(files.vectors);
  const std::size_t input_count = session.tables.InputNames.size();
  const std::string& expected_path = session.settings.expected;
  ExpectedFiles expected{placed ? files.vectors : std::string(), files.output, expected_path,
                         VectorAtEnd(run.input_characters, run.counts.vectors, input_count)};
  ExpectedCheck check = CheckExpected(
      expected, session.tables.OutputNames, input_count,
      [&session](const std::string& line) { std::fprintf(session.err, "%s\n", line.c_str()); });
  if (check.error) return check.error;
  session.Tell(FormatExpectedSummary(expected_path, check));
  session.any_mismatch = session.any_mismatch || !check.Passed();
  return std::nullopt;
}

// The fault report's faults, then the simulation over the run's vectors
// from the values the tables hold before the run. A report that cannot be
// written stops the command before anything runs.
FileStatus SimulateFaults(Session& session, const RunFiles& files, FaultReport& report) {
  std::vector<Fault> whole_list;
  if (FileStatus error =
          ChooseFaults(session.tables, session.settings.fault_selection, report, whole_list)) {
    return error;
  }
  if (FileStatus error = CheckReadable(files.vectors)) return error;
  if (session.settings.fault_selection.shard) {
    FileStatus error = ShardIdentity(session.tables, whole_list, files.vectors, report.shard_of);
    if (error) return error;
  }
  if (FileStatus error = CheckWholeFileDestination(session.settings.faults)) return error;
  InterruptGuard interruptible;
  ProgressDisplay progress(session.err, session.show_progress);
  session.progress_line = &progress;
  const ProgressSink sink = progress.Sink();
  FaultSimulationOptions options;
  options.stop = InterruptGuard::Flag();
  if (sink) {
    options.progress = [&sink](const FaultSimulationProgress& done) {
      RunCounts counts;
      counts.vectors = done.vectors;
      sink(counts);
    };
  }
  const FaultRunResult result = SimulateFaultRun(session.tables, files.vectors, options, report);
  progress.Clear();
  session.progress_line = nullptr;
  if (result.error || result.stopped) return result.error;
  if (session.stats) {
    report.seconds = result.seconds;
    const std::size_t faults = report.faults.size();
    char figures[160];
    std::snprintf(figures, sizeof figures,
                  "%zu fault%s over %llu vector%s in %.3f s (%.0f faults/s)", faults,
                  faults == 1 ? "" : "s", static_cast<unsigned long long>(report.vectors),
                  report.vectors == 1 ? "" : "s", result.seconds,
                  result.seconds > 0 ? static_cast<double>(faults) / result.seconds : 0.0);
    session.Tell(QuoteFileName(files.vectors) + ": " + figures);
  }
  return std::nullopt;
}

}  // namespace

FileStatus Session::Run(const std::string& vector_file) {
  RunFiles files = Resolve(*this, vector_file);
  // The expected file is known to be there before the output file is
  // touched; it is not opened to find out, which would wait for a FIFO's
  // writer.
  if (!settings.expected.empty()) {
    if (FileStatus error = CheckReadable(settings.expected)) return error;
    // The check reads the output back: from a FIFO or /dev/stdout into a
    // pipe it would wait for ever, from /dev/null it would read nothing.
    if (!CanReadBackAfterWriting(files.output)) {
      return FileError{files.output,
                       "Is not a regular file, which --expect needs to read the output back"};
    }
  }
  std::optional<FaultReport> report;
  if (!settings.faults.empty()) {
    report.emplace();
    if (FileStatus error = SimulateFaults(*this, files, *report)) return error;
    if (CaughtSignal() != 0) return std::nullopt;
  }
  Observation observation(*this);
  if (explain || !settings.vcd.empty()) {
    // The waveform file is only touched once the vector file is known to
    // be readable; it is not opened to find out, which would take a FIFO's
    // writer away from the run.
    if (files.options.input_descriptor < 0) {
      if (FileStatus error = CheckReadable(files.vectors)) return error;
    }
    if (FileStatus error = observation.Open()) return error;
    files.options.observer = observation.Observer();
  }
  InterruptGuard interruptible;  // until the waveform is closed
  RunResult run = TimedRun(*this, files, files.options);
  FileStatus closed = observation.Close();
  if (run.error || run.stopped) return run.error;
  if (closed) return closed;
  if (report) {
    const std::string text =
        settings.faults_format == "text" ? FaultReportText(*report) : FaultReportJson(*report);
    if (FileStatus error = WriteWholeFile(settings.faults, text, ReportMode(settings.faults))) {
      return error;
    }
  }
  if (settings.expected.empty()) return std::nullopt;
  return CheckRun(*this, files, run);
}

}  // namespace gatesim
