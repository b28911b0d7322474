#include "cli/command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "cli/file_roles.h"
#include "cli/interrupt.h"
#include "cli/run_report.h"
#include "diagnostics/description_lint.h"
#include "diagnostics/expected_check.h"
#include "diagnostics/run_warnings.h"
#include "diagnostics/undefined_explainer.h"
#include "diagnostics/vcd_writer.h"
#include "faults/fault_list.h"
#include "faults/fault_report.h"
#include "faults/parallel_fault_simulator.h"
#include "faults/shard_identity.h"
#include "import/circuit_import.h"
#include "import/vector_writer.h"
#include "io/file_identity.h"
#include "io/input_file.h"
#include "io/output_file.h"
#include "io/quoting.h"
#include "io/stream_names.h"
#include "io/text_input.h"
#include "network/description_reader.h"
#include "network/table_dump.h"
#include "run/vector_run.h"
#include "tables/generated_tables.h"
#include "tables/network_ports.h"
#include "tables/table_check.h"
#include "tables/test_report.h"
#include "tables/test_table.h"

namespace gatesim {
namespace {

constexpr int kFileFailure = 1;
constexpr int kMismatch = 3;

FileStatus FlushOut(std::FILE* out) {
  if (std::fflush(out) != 0 || std::ferror(out)) {
    return StreamErrorFromErrno(kStandardOutput, errno);
  }
  return std::nullopt;
}

// The report's file, created or emptied before the first action so that
// a command that ends early (an error, a signal) leaves no earlier report
// behind to stand for it. Not a folder; not a FIFO, which would hold the
// command until a reader comes, which may be never.
FileStatus OpenReport(const std::string& path, std::FILE*& file) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return ErrorFromErrno(path, EISDIR);
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
      return FileError{path,
                       "Is a pipe or FIFO; --report writes a regular file after the last action"};
    }
  }
  file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return ErrorFromErrno(path, errno);
  return std::nullopt;
}

// The whole report, or (a full disk) an empty file rather than a cut one.
FileStatus WriteReport(const std::string& path, std::FILE* file, const std::string& text) {
  const bool written =
      std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
  const int write_errno = errno;
  if (!written && ::ftruncate(fileno(file), 0) != 0) {
    // Not a regular file (/dev/full): nothing to empty.
  }
  if (std::fclose(file) != 0 || !written)
    return ErrorFromErrno(path, written ? errno : write_errno);
  return std::nullopt;
}

using HeldFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

FileError TemporaryFileError(const std::string& test_name) {
  return FileError{"the temporary file for the vectors of " + QuoteFileName(test_name),
                   std::strerror(errno), true};
}

// The vectors of the rows for a network whose input list is `inputs`, in
// an unnamed file read from its start: a run reads them as it reads any
// file, and many rows never stand in memory.
FileStatus WriteVectorFile(const TestTable& table, const NameList& inputs,
                           const std::string& test_name, HeldFile& held) {
  held.reset(std::tmpfile());
  if (!held) return TemporaryFileError(test_name);
  WriteTableVectors(table, inputs, [&held](std::string_view piece) {
    return std::fwrite(piece.data(), 1, piece.size(), held.get()) == piece.size();
  });
  if (std::ferror(held.get()) || std::fflush(held.get()) != 0 ||
      std::fseek(held.get(), 0, SEEK_SET) != 0) {
    return TemporaryFileError(test_name);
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
  ProgressDisplay* progress_line = nullptr;  // of the run going on
  bool any_mismatch = false;
  bool out_closed = false;              // the reader of standard output went away
  bool tables_read_later = true;        // by an action after the current one
  std::string format = kDefaultFormat;  // of the imports that follow
  std::uint64_t vector_count = kDefaultVectorCount;
  std::uint64_t seed = kDefaultSeed;
  std::string reference_path;                     // empty: no reference
  std::string reference_format = kDefaultFormat;  // of the --reference that follows
  std::string reference_path_format;              // of reference_path, as it was given
  std::unique_ptr<NetworkTables> reference;       // loaded on first use
  TestReport* report = nullptr;                   // collects what tests find, when asked for
  std::string faults_path;                        // empty: no fault simulation
  std::string faults_format = kDefaultFaultsFormat;
  std::string fault_list_path;  // empty: every fault
  std::string fault_shard;      // empty: the whole list

  FileStatus Import(const std::string& file) {
    std::vector<ImportWarning> found;  // asked for with -W only
    ImportStatus error =
        ImportCircuit(tables, file, *ChooseFormat(format, file), warnings ? &found : nullptr);
    if (!error) {
      for (const ImportWarning& warning : found) {
        std::fprintf(err, "%s: warning: %s\n", warning.Location().c_str(), warning.message.c_str());
      }
      return std::nullopt;
    }
    // Location() is quoted already.
    return FileError{error->Location(), error->message, true};
  }

  FileStatus WriteVectors(const Action& action) {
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
    const bool from_stdin = file == kStdioArgument;
    const std::string name = from_stdin ? std::string(kStandardInput) : file;
    std::string text;
    FileStatus error =
        from_stdin ? ReadTextDescriptor(STDIN_FILENO, name, text) : ReadTextFile(file, text);
    if (error) return error;
    const std::size_t declared_before = DeclarationCount(tables);
    LoadDescriptionText(tables, text);
    if (warnings) {
      for (const Diagnostic& diagnostic : LintDescription(text)) {
        std::fprintf(err, "%s\n", FormatWarning(name, diagnostic).c_str());
      }
    }
    // Said without -W too: such a load is almost always the wrong file or
    // --load where --import was meant.
    if (DeclarationCount(tables) == declared_before) {
      std::fprintf(err, "gatesim: %s: warning: %s\n", QuoteFileName(name).c_str(),
                   NothingDeclaredWarning(file).c_str());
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
    if (vector_file == kStdioArgument) {
      files.vectors = kStandardInput;
      files.options.input_descriptor = STDIN_FILENO;
    }
    if (output_path == kStdioArgument) {
      files.output = kStandardOutput;
      files.options.output_descriptor = fileno(out);
      files.options.echo = nullptr;  // the lines go there once
    }
    return files;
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

  FileStatus Check(const RunFiles& files, const RunResult& run) {
    if (FileStatus error = FlushOut()) return error;
    // What cannot be read twice (standard input, a pipe, a FIFO) is not
    // opened again for the vectors' places; the run tells which vector
    // started at the end of the file.
    const bool placed = files.options.input_descriptor < 0 && CanReadAgain(files.vectors);
    const std::size_t input_count = tables.InputNames.size();
    ExpectedFiles expected{placed ? files.vectors : std::string(), files.output, expected_path,
                           VectorAtEnd(run.input_characters, run.counts.vectors, input_count)};
    ExpectedCheck check =
        CheckExpected(expected, tables.OutputNames, input_count,
                      [this](const std::string& line) { std::fprintf(err, "%s\n", line.c_str()); });
    if (check.error) return check.error;
    std::fprintf(err, "gatesim: %s\n", FormatExpectedSummary(expected_path, check).c_str());
    any_mismatch = any_mismatch || !check.Passed();
    return std::nullopt;
  }

  // The dump goes out as it is made, never as one text beside the tables.
  FileStatus WriteDump() {
    int failure = 0;
    DumpTables(tables, [this, &failure](std::string_view piece) {
      if (std::fwrite(piece.data(), 1, piece.size(), out) == piece.size()) return true;
      failure = errno;
      return false;
    });
    if (failure != 0) return StreamErrorFromErrno(kStandardOutput, failure);
    return std::nullopt;
  }

  // The reference network in force, loaded on first use into tables of
  // its own, which keep their values from test to test as the network's do.
  FileStatus LoadReference() {
    if (reference || reference_path.empty()) return std::nullopt;
    auto loaded = std::make_unique<NetworkTables>();
    std::optional<CircuitFormat> circuit;
    if (reference_path_format != kDescriptionFormat) {
      circuit = ChooseFormat(reference_path_format, reference_path);
    }
    if (circuit) {
      if (ImportStatus error = ImportCircuit(*loaded, reference_path, *circuit, nullptr)) {
        return FileError{error->Location(), error->message, true};
      }
    } else {
      std::string text;
      if (FileStatus error = ReadTextFile(reference_path, text)) return error;
      LoadDescriptionText(*loaded, text);
    }
    reference = std::move(loaded);
    return std::nullopt;
  }

  // The names a comparison needs in both networks: every output of the
  // reference, and the inputs that `inputs` lists (the primary inputs of
  // the network, or the input columns of a table).
  FileStatus CheckReferenceNames(const std::vector<std::string>& inputs, bool both_ways) {
    const std::vector<std::string> theirs = PrimaryInputs(*reference);
    const std::set<std::string> their_inputs(theirs.begin(), theirs.end());
    const std::vector<std::string> all_theirs = DistinctNames(reference->InputNames);
    const std::set<std::string> any_of_theirs(all_theirs.begin(), all_theirs.end());
    for (const std::string& name : inputs) {
      if ((both_ways ? their_inputs : any_of_theirs).count(name) == 0) {
        return FileError{reference_path,
                         "has no input " + QuoteName(name) + ", which the network has"};
      }
    }
    if (both_ways) {
      const std::set<std::string> ours(inputs.begin(), inputs.end());
      for (const std::string& name : theirs) {
        if (ours.count(name) == 0) {
          return FileError{reference_path,
                           "has the input " + QuoteName(name) + ", which the network has not"};
        }
      }
    }
    const std::vector<std::string> outputs = DistinctNames(tables.OutputNames);
    const std::set<std::string> our_outputs(outputs.begin(), outputs.end());
    for (const std::string& name : DistinctNames(reference->OutputNames)) {
      if (our_outputs.count(name) == 0) {
        return FileError{reference_path,
                         "has the output " + QuoteName(name) + ", which the network has not"};
      }
    }
    return std::nullopt;
  }

  // The faults of the next report: the list file's or every fault, then
  // the shard's share; `whole_list` gets the list before it is shared out.
  FileStatus ChooseFaults(FaultReport& report, std::vector<Fault>& whole_list) {
    std::vector<Fault> all;
    if (!fault_list_path.empty()) {
      std::string text;
      if (FileStatus error = ReadTextFile(fault_list_path, text)) return error;
      FaultListError bad;
      if (!ReadFaultList(text, tables, all, bad)) {
        return FileError{QuoteFileName(fault_list_path) + ":" + std::to_string(bad.line),
                         bad.reason, true};
      }
    } else {
      all = FullFaultList(tables);
    }
    const std::vector<std::size_t> first = EquivalentFaults(tables, all);
    std::uint64_t index = 0, count = 1;
    if (!fault_shard.empty()) {
      ParseFaultShard(fault_shard, index, count);
      report.shard = std::to_string(index) + "/" + std::to_string(count);  // 01/2 is 1/2
    }
    // Stepped without overflow: a count near 2^64 takes one fault at most.
    for (std::uint64_t f = index; f < all.size(); f += std::min<std::uint64_t>(count, all.size())) {
      report.faults.push_back(all[f]);
      report.first_of_class.push_back(first[f] == f);
    }
    whole_list = std::move(all);
    return std::nullopt;
  }

  // The table of a --test, read for the network loaded now.
  FileStatus ReadTable(const std::string& table_file, TestTable& table) {
    const bool from_stdin = table_file == kStdioArgument;
    const std::string name = from_stdin ? std::string(kStandardInput) : table_file;
    std::string text;
    FileStatus error =
        from_stdin ? ReadTextDescriptor(STDIN_FILENO, name, text) : ReadTextFile(table_file, text);
    if (error) return error;
    std::optional<TablePlace> problem = ReadTestTable(
        std::move(text), tables.InputNames, tables.OutputNames, DrivenNames(tables), table);
    // Expressions are computed once here, so that their faults too come
    // before the run.
    if (!problem) problem = ForEachRow(table, [](const ConcreteRow&) { return true; });
    if (problem) {
      return FileError{QuoteFileName(name) + ":" + std::to_string(problem->line) + ":" +
                           std::to_string(problem->column),
                       problem->message, true};
    }
    if (reference_path.empty()) return std::nullopt;
    if (FileStatus error = LoadReference()) return error;
    std::vector<std::string> inputs;
    for (const TableColumn& column : table.columns) {
      if (!column.output) inputs.insert(inputs.end(), column.bits.begin(), column.bits.end());
    }
    return CheckReferenceNames(inputs, false);
  }

  // The rows of --test-all or --test-random over the primary inputs that
  // the network and the reference share.
  FileStatus MakeTable(const Action& action, TestTable& table) {
    if (FileStatus error = LoadReference()) return error;
    const std::vector<std::string> inputs = PrimaryInputs(tables);
    if (FileStatus error = CheckReferenceNames(inputs, true)) return error;
    if (action.kind == Action::Kind::kTestRandom) {
      std::uint64_t rows = 0;
      ParseWholeNumber(action.file, rows);
      table = RandomTable(inputs, rows, seed);
      return std::nullopt;
    }
    std::optional<TestTable> all = ExhaustiveTable(inputs);
    if (!all) {
      return FileError{reference_path,
                       "--test-all: the networks share " + std::to_string(inputs.size()) +
                           " primary inputs; at most " + std::to_string(kMaxRepeatBits) +
                           " can take every value (try --test-random)"};
    }
    table = std::move(*all);
    return std::nullopt;
  }

  // The reference's output lines for the rows, in an unnamed file read from
  // its start; a run as any other, which a signal stops.
  FileStatus RunReference(const TestTable& table, const std::string& name, HeldFile& lines,
                          bool& stopped) {
    HeldFile vectors(nullptr, &std::fclose);
    if (FileStatus error = WriteVectorFile(table, reference->InputNames, name, vectors)) {
      return error;
    }
    lines.reset(std::tmpfile());
    if (!lines) return TemporaryFileError(name);
    InterruptGuard interruptible;
    RunOptions options;
    options.input_descriptor = fileno(vectors.get());
    options.output_descriptor = fileno(lines.get());
    options.stop = InterruptGuard::Flag();
    RunResult run = RunVectors(*reference, reference_path, reference_path, options);
    if (run.error) return run.error;
    stopped = run.stopped;
    if (::lseek(fileno(lines.get()), 0, SEEK_SET) != 0) return TemporaryFileError(name);
    return std::nullopt;
  }

  // A test that compares no output would pass whatever the network does.
  FileStatus CheckSomethingIsCompared(const Action& action, const TestTable& table) const {
    if (reference && reference->OutputNames.empty()) {
      return FileError{reference_path, "has no outputs, so no output can be compared with it"};
    }
    if (reference || std::any_of(table.columns.begin(), table.columns.end(),
                                 [](const TableColumn& column) { return column.output; })) {
      return std::nullopt;
    }
    return FileError{action.file == kStdioArgument ? std::string(kStandardInput) : action.file,
                     "the table has no output column and no --reference is in force: the test "
                     "would check nothing"};
  }

  // A test's rows as a run of their positional vectors, then the check of
  // the table's output columns and of the reference's outputs. A fault in
  // the table or the reference runs nothing.
  FileStatus Test(const Action& action) {
    TestTable table;
    const bool from_table = action.kind == Action::Kind::kTest;
    FileStatus error = from_table ? ReadTable(action.file, table) : MakeTable(action, table);
    if (error) return error;
    if (FileStatus nothing = CheckSomethingIsCompared(action, table)) return nothing;
    // A made table's mismatches can be many rows of many inputs: the first
    // ones tell enough.
    const std::uint64_t shown_rows = from_table ? ~0ULL : 10;
    const std::string name =
        from_table ? (action.file == kStdioArgument ? std::string(kStandardInput) : action.file)
                   : reference_path;
    RunFiles files = Resolve(action.file);
    files.vectors = name;
    if (!CanReadBackAfterWriting(files.output)) {
      return FileError{files.output, std::string("Is not a regular file, which ") +
                                         ActionOptionName(action.kind) +
                                         " needs to read the output back"};
    }
    HeldFile held(nullptr, &std::fclose);
    if (FileStatus error = WriteVectorFile(table, tables.InputNames, name, held)) return error;
    files.options.input_descriptor = fileno(held.get());
    RunResult run =
        explain || !vcd_path.empty() ? ObservedRun(files) : TimedRun(files, files.options);
    if (run.error || run.stopped) return run.error;
    if (FileStatus flushed = FlushOut()) return flushed;
    HeldFile reference_lines(nullptr, &std::fclose);
    std::optional<ReferenceLines> expected;
    if (reference) {
      bool stopped = false;
      if (FileStatus error = RunReference(table, name, reference_lines, stopped)) return error;
      if (stopped) return std::nullopt;
      expected = ReferenceLines{&reference->OutputNames, fileno(reference_lines.get())};
    }
    const std::string shown = QuoteFileName(name);
    if (report) {
      report->BeginTest(shown, from_table                              ? "table"
                               : action.kind == Action::Kind::kTestAll ? "all"
                                                                       : "random");
    }
    std::uint64_t reported = 0;
    TableCheck check = CheckTableOutput(
        table, tables.OutputNames, files.output,
        [&](const RowVerdict& verdict) {
          if (report) report->AddRow(table, verdict);
          if (verdict.Passed() || ++reported > shown_rows) return;
          for (const std::string& line : DescribeVerdict(shown, table, verdict)) {
            std::fprintf(err, "%s\n", line.c_str());
          }
        },
        expected ? &*expected : nullptr);
    if (check.error) return check.error;
    if (reported > shown_rows) {
      std::fprintf(err, "gatesim: %s: the first %llu mismatched rows are shown\n", shown.c_str(),
                   static_cast<unsigned long long>(shown_rows));
    }
    std::fprintf(err, "gatesim: %s: %llu rows checked, %llu mismatched\n", shown.c_str(),
                 static_cast<unsigned long long>(check.rows),
                 static_cast<unsigned long long>(check.mismatched));
    any_mismatch = any_mismatch || !check.Passed();
    return std::nullopt;
  }

  // Simulates the faults over the run's vectors from the values the tables
  // hold before the run, which reads the vector file again.
  FileStatus SimulateFaultsOf(const RunFiles& files, FaultReport& report) {
    report.vector_file = files.vectors;
    TextInput in;
    if (FileStatus error = in.Open(files.vectors)) return error;
    InterruptGuard interruptible;
    ProgressDisplay progress(err, show_progress);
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
    const auto start = std::chrono::steady_clock::now();
    FaultSimulationResult result = SimulateFaults(tables, in, report.faults, options);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    progress.Clear();
    if (in.Error()) return in.Error();
    if (result.stopped) return std::nullopt;  // no figures of vectors not simulated
    report.outcomes = std::move(result.outcomes);
    report.vectors = result.vectors;
    if (stats) {
      report.seconds = seconds.count();
      std::fprintf(err, "gatesim: %s: %zu faults over %llu vectors in %.3f s (%.0f faults/s)\n",
                   QuoteFileName(files.vectors).c_str(), report.faults.size(),
                   static_cast<unsigned long long>(report.vectors), seconds.count(),
                   seconds.count() > 0 ? report.faults.size() / seconds.count() : 0.0);
    }
    return std::nullopt;
  }

  FileStatus WriteReport(OutputFile& file, const FaultReport& report) {
    file.Write(faults_format == "text" ? FaultReportText(report) : FaultReportJson(report));
    return file.Close();
  }

  FileStatus Run(const std::string& vector_file) {
    RunFiles files = Resolve(vector_file);
    // The expected file is known to be there before the output file is
    // touched; it is not opened to find out, which would wait for a FIFO's
    // writer.
    if (!expected_path.empty()) {
      if (FileStatus error = CheckReadable(expected_path)) return error;
      // The check reads the output back: from a FIFO or /dev/stdout into a
      // pipe it would wait for ever, from /dev/null it would read nothing.
      if (!CanReadBackAfterWriting(files.output)) {
        return FileError{files.output,
                         "Is not a regular file, which --expect needs to read the output back"};
      }
    }
    std::optional<FaultReport> report;
    OutputFile report_file;
    if (!faults_path.empty()) {
      report.emplace();
      // A report that cannot be written stops the command before the run;
      // the fault list and the vector file are known to be readable first.
      std::vector<Fault> whole_list;
      if (FileStatus error = ChooseFaults(*report, whole_list)) return error;
      if (FileStatus error = CheckReadable(files.vectors)) return error;
      if (!fault_shard.empty()) {
        FileStatus error = ShardIdentity(tables, whole_list, files.vectors, report->shard_of);
        if (error) return error;
      }
      if (FileStatus error = report_file.Open(faults_path)) return error;
      if (FileStatus error = SimulateFaultsOf(files, *report)) return error;
      if (CaughtSignal() != 0) return std::nullopt;
    }
    RunResult run =
        explain || !vcd_path.empty() ? ObservedRun(files) : TimedRun(files, files.options);
    if (run.error || run.stopped) return run.error;
    if (report) {
      if (FileStatus error = WriteReport(report_file, *report)) return error;
    }
    if (expected_path.empty()) return std::nullopt;
    return Check(files, run);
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
              action.file == kStdioArgument ? std::string(kStandardInput) : action.file,
              description_loaded, tables.InputNames.size(),
              [this](const std::string& line) { std::fprintf(err, "%s\n", line.c_str()); });
        }
        return Run(action.file);
      case Action::Kind::kTest:
      case Action::Kind::kTestAll:
      case Action::Kind::kTestRandom:
        return Test(action);
      case Action::Kind::kReference:
        reference_path = action.file;
        reference_path_format = reference_format;
        reference.reset();
        return std::nullopt;
      case Action::Kind::kReferenceFormat:
        reference_format = action.file;
        return std::nullopt;
      case Action::Kind::kFaults:
        faults_path = action.file;
        return std::nullopt;
      case Action::Kind::kFaultsFormat:
        faults_format = action.file;
        return std::nullopt;
      case Action::Kind::kFaultList:
        fault_list_path = action.file;
        return std::nullopt;
      case Action::Kind::kFaultShard:
        fault_shard = action.file;
        return std::nullopt;
      case Action::Kind::kDump:
        out_closed = false;  // the dump is not a copy: its reader must take it
        return WriteDump();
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
    case Action::Kind::kReference:
    case Action::Kind::kReferenceFormat:
    case Action::Kind::kFaults:
    case Action::Kind::kFaultsFormat:
    case Action::Kind::kFaultList:
    case Action::Kind::kFaultShard:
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
  // command leaves every file as it was.
  const CommandStreams streams{IdentifyDescriptor(STDIN_FILENO), IdentifyDescriptor(fileno(out)),
                               !command.quiet, IdentifyDescriptor(fileno(err))};
  if (std::optional<FileError> clash = FindRoleClash(actions, streams, command.report)) {
    return ReportFailure(out, err, *clash);
  }
  TestReport report;
  std::FILE* report_file = nullptr;
  if (!command.report.empty()) {
    // Found out now rather than after every run: a report that cannot be
    // written.
    if (FileStatus error = OpenReport(command.report, report_file)) {
      return ReportFailure(out, err, *error);
    }
    session.report = &report;
  }
  // Left empty when the command ends early.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> report_held(report_file, &std::fclose);
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const Action& action = actions[i];
    session.tables_read_later = std::any_of(actions.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                            actions.end(), ReadsTables);
    FileStatus error = session.Carry(action);
    if (CaughtSignal() != 0) return ReportInterrupted(out, err);
    if (!error) error = session.FlushOut(action.kind != Action::Kind::kDump);
    if (error) return ReportFailure(out, err, *error);
  }
  if (report_held) {
    const std::string text = command.report_format == "json" ? report.Json() : report.JUnitXml();
    if (FileStatus error = WriteReport(command.report, report_held.release(), text)) {
      return ReportFailure(out, err, *error);
    }
  }
  return session.any_mismatch ? kMismatch : 0;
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
                                        ProgressFitsOnStandardError()));
}

}  // namespace gatesim
