#include "cli/command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>

#include "cli/file_roles.h"
#include "cli/interrupt.h"
#include "cli/run_report.h"
#include "diagnostics/description_lint.h"
#include "diagnostics/expected_check.h"
#include "diagnostics/run_warnings.h"
#include "diagnostics/undefined_explainer.h"
#include "diagnostics/vcd_writer.h"
#include "import/circuit_import.h"
#include "import/vector_writer.h"
#include "io/file_identity.h"
#include "io/input_file.h"
#include "io/quoting.h"
#include "io/text_input.h"
#include "network/description_reader.h"
#include "network/table_dump.h"
#include "run/vector_run.h"

namespace gatesim {
namespace {

constexpr int kFileFailure = 1;
constexpr int kMismatch = 3;

FileStatus FlushOut(std::FILE* out) {
  if (std::fflush(out) != 0 || std::ferror(out)) {
    return StreamErrorFromErrno("standard output", errno);
  }
  return std::nullopt;
}

FileStatus WriteOut(std::FILE* out, const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
    return StreamErrorFromErrno("standard output", errno);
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

constexpr const char* kStandardInput = "standard input";
constexpr const char* kStandardOutput = "standard output";
constexpr const char* kStdioName = "-";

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
  ProgressDisplay* progress_line = nullptr;  // of the run going on
  bool any_mismatch = false;
  bool out_closed = false;              // the reader of standard output went away
  bool tables_read_later = true;        // by an action after the current one
  std::vector<RoleFile> descriptions;   // and imported circuits: what later writes must spare
  std::string format = kDefaultFormat;  // of the imports that follow
  std::uint64_t vector_count = kDefaultVectorCount;
  std::uint64_t seed = kDefaultSeed;

  FileStatus Import(const std::string& file) {
    descriptions.push_back({"circuit file", file, IdentifyPath(file)});
    ImportStatus error = ImportCircuit(tables, file, *ChooseFormat(format, file));
    if (!error) return std::nullopt;
    // Location() is quoted already; as a stream's name it is shown as it stands.
    return FileError{error->Location(), error->message, true};
  }

  // A vector file never replaces a description or circuit that was read.
  FileStatus WriteVectors(const Action& action) {
    if (std::optional<FileError> clash = FindRoleClash(
            {{"vector file written", action.file, IdentifyPath(action.file)}}, descriptions)) {
      return clash;
    }
    const std::size_t width = tables.InputNames.size();
    return action.kind == Action::Kind::kRandomVectors
               ? WriteRandomVectors(action.file, width, vector_count, seed)
               : WriteExhaustiveVectors(action.file, width);
  }

  // The settings and files of imports and vector writes; the command line
  // checked the names and numbers.
  FileStatus CarryImportAction(const Action& action) {
    switch (action.kind) {
      case Action::Kind::kImport:
        description_loaded = true;
        return Import(action.file);
      case Action::Kind::kFormat:
        format = action.file;
        return std::nullopt;
      case Action::Kind::kCount:
        ParseWholeNumber(action.file, vector_count);
        return std::nullopt;
      case Action::Kind::kSeed:
        ParseWholeNumber(action.file, seed);
        return std::nullopt;
      default:
        return WriteVectors(action);
    }
  }

  // Loads like the plain load, and with -W reports on `err` what in the
  // text reads differently from what its author probably meant.
  FileStatus Load(const std::string& file) {
    const bool from_stdin = file == kStdioName;
    const std::string name = from_stdin ? kStandardInput : file;
    descriptions.push_back(
        {"description", name, from_stdin ? IdentifyDescriptor(STDIN_FILENO) : IdentifyPath(file)});
    std::string text;
    FileStatus error =
        from_stdin ? ReadTextDescriptor(STDIN_FILENO, name, text) : ReadTextFile(file, text);
    if (error) return error;
    LoadDescriptionText(tables, text);
    if (!warnings) return std::nullopt;
    for (const Diagnostic& diagnostic : LintDescription(text)) {
      std::fprintf(err, "%s\n", FormatWarning(name, diagnostic).c_str());
    }
    return std::nullopt;
  }

  // The names a run goes by in messages, and what it reads and writes
  // instead of opening a file.
  struct RunFiles {
    std::string vectors;
    std::string output;
    RunOptions options;
  };

  RunFiles Resolve(const std::string& vector_file) const {
    RunFiles files{vector_file, output_path, options};
    files.options.tables_read_after = tables_read_later;
    if (out_closed) files.options.echo = nullptr;
    if (vector_file == kStdioName) {
      files.vectors = kStandardInput;
      files.options.input_descriptor = STDIN_FILENO;
    }
    if (output_path == kStdioName) {
      files.output = kStandardOutput;
      files.options.output_descriptor = fileno(out);
      files.options.echo = nullptr;  // the lines go there once
    }
    return files;
  }

  std::optional<FileError> FindClash(const RunFiles& files) const {
    auto identify = [](const std::string& name, int descriptor) {
      return descriptor >= 0 ? IdentifyDescriptor(descriptor) : IdentifyPath(name);
    };
    std::vector<RoleFile> written = {{"output file", files.output,
                                      identify(files.output, files.options.output_descriptor),
                                      files.options.output_descriptor >= 0}};
    if (!vcd_path.empty()) written.push_back({"VCD file", vcd_path, IdentifyPath(vcd_path)});
    if (files.options.echo) {
      written.push_back(
          {"copy on standard output", kStandardOutput, IdentifyDescriptor(fileno(out)), true});
    }
    std::vector<RoleFile> read = descriptions;
    read.push_back({"vector file", files.vectors,
                    identify(files.vectors, files.options.input_descriptor),
                    files.options.input_descriptor >= 0});
    if (!expected_path.empty()) {
      read.push_back({"expected file", expected_path, IdentifyPath(expected_path)});
    }
    return FindRoleClash(written, read);
  }

  // One run, with the progress line of long runs and the --stats summary.
  RunResult TimedRun(const RunFiles& files, RunOptions run_options) {
    InterruptGuard interruptible;
    run_options.stop = InterruptGuard::Flag();
    ProgressDisplay progress(err, show_progress);
    progress_line = &progress;
    run_options.progress = progress.Sink();
    auto start = std::chrono::steady_clock::now();
    RunResult result = RunVectors(tables, files.vectors, files.output, run_options);
    std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    progress.Clear();
    progress_line = nullptr;
    if (result.echo_closed) out_closed = true;
    if (stats && !result.error) {
      std::fprintf(err, "gatesim: %s\n",
                   FormatRunStats(files.vectors, result.counts, seconds.count()).c_str());
    }
    return result;
  }

  // Runs with the waveform and explanations that were asked for.
  RunResult ObservedRun(const RunFiles& files) {
    InterruptGuard interruptible;  // until the waveform is closed
    Observers observers;
    UndefinedExplainer explainer([this](const std::string& line) {
      if (progress_line) progress_line->Clear();
      std::fprintf(err, "gatesim: %s\n", line.c_str());
    });
    if (explain) observers.Add(&explainer);
    VcdWriter vcd;
    if (!vcd_path.empty()) {
      // The waveform file is only touched once the vector file is known to
      // be readable; it is not opened to find out, which would take a FIFO's
      // writer away from the run.
      if (files.options.input_descriptor < 0) {
        if (FileStatus error = CheckReadable(files.vectors)) return {error, {}};
      }
      if (FileStatus error = vcd.Open(vcd_path)) return {error, {}};
      observers.Add(&vcd);
    }
    RunOptions observed = files.options;
    observed.observer = observers.AsOne();
    RunResult run = TimedRun(files, observed);
    if (!vcd_path.empty()) {
      FileStatus vcd_error = vcd.Close();
      if (!run.error) run.error = vcd_error;
    }
    return run;
  }

  FileStatus Check(const RunFiles& files) {
    if (FileStatus error = FlushOut()) return error;
    // Standard input cannot be read again for the vectors' places.
    std::string vectors = files.options.input_descriptor < 0 ? files.vectors : std::string();
    ExpectedCheck check = CheckExpected(
        {vectors, files.output, expected_path}, tables.OutputNames, tables.InputNames.size(),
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

  FileStatus Run(const std::string& vector_file) {
    RunFiles files = Resolve(vector_file);
    if (std::optional<FileError> clash = FindClash(files)) return clash;
    RunResult run =
        explain || !vcd_path.empty() ? ObservedRun(files) : TimedRun(files, files.options);
    if (run.error || run.stopped || expected_path.empty()) return run.error;
    return Check(files);
  }

  // Standard output after its reader went away is left alone: what is still
  // buffered there has nowhere to go.
  // What is left of the copy reaches standard output here when its buffer
  // was not full; a reader gone by then ends the copy as it does during a
  // run. A dump is not a copy: losing it is an error.
  FileStatus FlushOut(bool copy_only = true) {
    if (out_closed) return std::nullopt;
    FileStatus error = gatesim::FlushOut(out);
    if (error && copy_only && errno == EPIPE) {
      out_closed = true;
      return std::nullopt;
    }
    return error;
  }

  FileStatus Carry(const Action& action) {
    switch (action.kind) {
      case Action::Kind::kLoad:
        description_loaded = true;
        return Load(action.file);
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
              action.file == kStdioName ? kStandardInput : action.file, description_loaded,
              tables.InputNames.size(),
              [this](const std::string& line) { std::fprintf(err, "%s\n", line.c_str()); });
        }
        return Run(action.file);
      case Action::Kind::kDump:
        out_closed = false;  // the dump is not a copy: its reader must take it
        return WriteOut(out, DumpTables(tables));
      default:
        return CarryImportAction(action);
    }
  }
};

// Settings only change what later actions do; every other action reads
// or adds to the tables.
bool ReadsTables(const Action& action) {
  switch (action.kind) {
    case Action::Kind::kOutput:
    case Action::Kind::kExpect:
    case Action::Kind::kVcd:
    case Action::Kind::kFormat:
    case Action::Kind::kCount:
    case Action::Kind::kSeed:
      return false;
    default:
      return true;
  }
}

int ReportFailure(std::FILE* out, std::FILE* err, const FileError& error) {
  FlushOut(out);
  std::fprintf(err, "gatesim: %s\n", error.Message().c_str());
  return kFileFailure;
}

// The progress line is rewritten in place on a terminal; output lines on the
// same terminal would land in the middle of it, so it is shown only when
// standard output goes elsewhere.
bool ProgressFitsOnStandardError() {
  if (::isatty(STDERR_FILENO) == 0) return false;
  if (::isatty(STDOUT_FILENO) == 0) return true;
  struct stat out_info {
  }, err_info{};
  return ::fstat(STDOUT_FILENO, &out_info) == 0 && ::fstat(STDERR_FILENO, &err_info) == 0 &&
         out_info.st_rdev != err_info.st_rdev;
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
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const Action& action = actions[i];
    session.tables_read_later = std::any_of(actions.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                            actions.end(), ReadsTables);
    FileStatus error = session.Carry(action);
    if (CaughtSignal() != 0) return ReportInterrupted(out, err);
    if (!error) error = session.FlushOut(action.kind != Action::Kind::kDump);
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
  // A reader of standard output that goes away ends the copy, not the run.
  std::signal(SIGPIPE, SIG_IGN);
  return EndLikeCaughtSignal(RunCommand(*parsed.command, *tables, stdout, stderr,
                                        ::isatty(STDOUT_FILENO) != 0,
                                        ProgressFitsOnStandardError()));
}

}  // namespace gatesim
