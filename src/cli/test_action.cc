// Tests: a table read for the network, or rows made for a comparison with
// the reference, run by the library's table test; here only what the
// command says about them and the files around them.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <set>

#include "cli/interrupt.h"
#include "cli/observation.h"
#include "cli/session.h"
#include "diagnostics/description_lint.h"
#include "import/circuit_import.h"
#include "io/output_file.h"
#include "io/quoting.h"
#include "io/stream_names.h"
#include "io/text_input.h"
#include "network/description_reader.h"
#include "tables/generated_tables.h"
#include "tables/network_ports.h"
#include "tables/table_test.h"

namespace gatesim {
namespace {

// Mismatched rows told on standard error before the rest are only counted:
// a wrong network against a table of `*` rows would print every row.
constexpr std::uint64_t kShownTableRows = 100;
constexpr std::uint64_t kShownMadeRows = 10;

std::string Plural(std::uint64_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// Where a test's output lines go: the file that --output names (none
// without one) and the copy on standard output, as for a run.
class TestLines {
 public:
  explicit TestLines(Session& session) : session_(session) {
    if (!session.out_closed && session.settings.output != kStdioArgument) {
      echo_ = session.options.echo;
    }
  }

  FileStatus Open() {
    const Settings& settings = session_.settings;
    if (settings.output == kStdioArgument) {
      file_.OpenDescriptor(fileno(session_.out), std::string(kStandardOutput));
      to_file_ = true;
    } else if (settings.output_given) {
      if (FileStatus error = file_.Open(settings.output)) return error;
      to_file_ = true;
    }
    return std::nullopt;
  }

  bool Take(std::string_view line) {
    if (echo_ != nullptr && std::fwrite(line.data(), 1, line.size(), echo_) != line.size()) {
      if (errno != EPIPE) {
        error_ = StreamErrorFromErrno(kStandardOutput, errno);
        return false;
      }
      echo_ = nullptr;  // its reader went away: the copy ends, the test goes on
      session_.out_closed = true;
    }
    if (!to_file_) return true;
    file_.Write(line);
    return !file_.Failed();
  }

  FileStatus Close() {
    FileStatus closed = to_file_ ? file_.Close() : std::nullopt;
    return error_ ? error_ : closed;
  }

 private:
  Session& session_;
  std::FILE* echo_ = nullptr;
  OutputFile file_;
  bool to_file_ = false;
  FileStatus error_;
};

// What the command says of a test's rows: each mismatch (the first so
// many), the report's rows, then the summary.
class VerdictTeller {
 public:
  VerdictTeller(Session& session, const TestTable& table, std::string shown,
                std::uint64_t shown_rows)
      : session_(session), table_(table), shown_(std::move(shown)), shown_rows_(shown_rows) {}

  void Take(const RowVerdict& verdict) {
    if (session_.report != nullptr) session_.report->AddRow(table_, verdict);
    if (verdict.Passed() || ++told_ > shown_rows_) return;
    if (session_.progress_line != nullptr) session_.progress_line->Clear();
    for (const std::string& line : DescribeVerdict(shown_, table_, verdict)) {
      std::fprintf(session_.err, "%s\n", line.c_str());
    }
  }

  void Summary(const TableTestResult& result) {
    if (told_ > shown_rows_) {
      session_.Tell(shown_ + ": the first " + std::to_string(shown_rows_) +
                    " mismatched rows are shown");
    }
    session_.Tell(shown_ + ": " + Plural(result.rows, "row") + " checked, " +
                  std::to_string(result.mismatched) + " mismatched");
  }

 private:
  Session& session_;
  const TestTable& table_;
  const std::string shown_;
  const std::uint64_t shown_rows_;
  std::uint64_t told_ = 0;
};

// The test with Ctrl-C and SIGTERM caught and, on a terminal, the progress
// line over all its rows.
TableTestResult RunWatched(Session& session, TableTest& test, double& seconds) {
  InterruptGuard interruptible;
  test.options.stop = InterruptGuard::Flag();
  ProgressDisplay progress(session.err, session.show_progress);
  progress.SetTotal(CountRows(*test.table), "rows");
  session.progress_line = &progress;
  test.options.progress = progress.Sink();
  const auto start = std::chrono::steady_clock::now();
  TableTestResult result = RunTableTest(test);
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  progress.Clear();
  session.progress_line = nullptr;
  return result;
}

}  // namespace

// The reference network in force, loaded on first use into tables of its
// own, which keep their values from test to test as the network's do.
FileStatus Session::LoadReference() {
  if (reference || settings.reference.empty()) return std::nullopt;
  auto loaded = std::make_unique<NetworkTables>();
  const std::string& path = settings.reference;
  std::optional<CircuitFormat> circuit;
  if (settings.format_of_reference != kDescriptionFormat) {
    circuit = ChooseFormat(settings.format_of_reference, path);
  }
  if (circuit) {
    std::vector<ImportWarning> found;
    if (ImportStatus error = ImportCircuit(*loaded, path, *circuit, warnings ? &found : nullptr)) {
      return FileError{error->Location(), error->message, true};
    }
    WarnImport(found);
  } else {
    std::string text;
    if (FileStatus error = ReadTextFile(path, text)) return error;
    LoadDescriptionText(*loaded, text);
    WarnDescription(path, text);
    if (DeclarationCount(*loaded) == 0) {
      return FileError{path,
                       "declares no inputs, outputs or gates as a network description; for a "
                       "circuit in another format give --reference-format bench, aiger or blif "
                       "before --reference"};
    }
  }
  reference = std::move(loaded);
  return std::nullopt;
}

// The names a comparison needs in both networks: every output of the
// reference, and the inputs that `inputs` lists (the primary inputs of the
// network, or the input columns of a table).
FileStatus Session::CheckReferenceNames(const std::vector<std::string>& inputs, bool both_ways) {
  const std::string& path = settings.reference;
  const std::vector<std::string> theirs = PrimaryInputs(*reference);
  const std::set<std::string> their_inputs(theirs.begin(), theirs.end());
  const std::vector<std::string> all_theirs = DistinctNames(reference->InputNames);
  const std::set<std::string> any_of_theirs(all_theirs.begin(), all_theirs.end());
  for (const std::string& name : inputs) {
    if ((both_ways ? their_inputs : any_of_theirs).count(name) == 0) {
      return FileError{path, "has no input " + QuoteName(name) + ", which the network has"};
    }
  }
  if (both_ways) {
    const std::set<std::string> ours(inputs.begin(), inputs.end());
    for (const std::string& name : theirs) {
      if (ours.count(name) == 0) {
        return FileError{path, "has the input " + QuoteName(name) + ", which the network has not"};
      }
    }
  }
  const std::vector<std::string> outputs = DistinctNames(tables.OutputNames);
  const std::set<std::string> our_outputs(outputs.begin(), outputs.end());
  for (const std::string& name : DistinctNames(reference->OutputNames)) {
    if (our_outputs.count(name) == 0) {
      return FileError{path, "has the output " + QuoteName(name) + ", which the network has not"};
    }
  }
  return std::nullopt;
}

// The table of a --test, read for the network loaded now.
FileStatus Session::ReadTable(const std::string& table_file, TestTable& table) {
  const bool from_stdin = table_file == kStdioArgument;
  const std::string name = from_stdin ? std::string(kStandardInput) : table_file;
  std::string text;
  FileStatus error =
      from_stdin ? ReadTextDescriptor(STDIN_FILENO, name, text) : ReadTextFile(table_file, text);
  if (error) return error;
  // The table keeps its text, so it is moved in rather than held twice.
  std::optional<TablePlace> problem = ReadTestTable(std::move(text), tables.InputNames,
                                                    tables.OutputNames, DrivenNames(tables), table);
  // Expressions are computed once here, so that their faults too come
  // before the run.
  if (!problem) problem = ForEachRow(table, [](const ConcreteRow&) { return true; });
  if (problem) {
    return FileError{QuoteFileName(name) + ":" + std::to_string(problem->line) + ":" +
                         std::to_string(problem->column),
                     problem->message, true};
  }
  if (settings.reference.empty()) return std::nullopt;
  if (FileStatus error = LoadReference()) return error;
  std::vector<std::string> inputs;
  for (const TableColumn& column : table.columns) {
    if (!column.output) inputs.insert(inputs.end(), column.bits.begin(), column.bits.end());
  }
  return CheckReferenceNames(inputs, false);
}

// The rows of --test-all or --test-random over the primary inputs that the
// network and the reference share.
FileStatus Session::MakeTable(const Action& action, TestTable& table) {
  if (FileStatus error = LoadReference()) return error;
  const std::vector<std::string> inputs = PrimaryInputs(tables);
  if (FileStatus error = CheckReferenceNames(inputs, true)) return error;
  if (action.kind == Action::Kind::kTestRandom) {
    table = RandomTable(inputs, action.number, settings.seed);
    return std::nullopt;
  }
  std::optional<TestTable> all = ExhaustiveTable(inputs);
  if (!all) {
    return FileError{settings.reference,
                     "--test-all: the networks share " + std::to_string(inputs.size()) +
                         " primary inputs; at most " + std::to_string(kMaxRepeatBits) +
                         " can take every value (try --test-random)"};
  }
  table = std::move(*all);
  return std::nullopt;
}

// A test that compares no output would pass whatever the network does.
FileStatus Session::CheckSomethingIsCompared(const Action& action, const TestTable& table) const {
  if (reference && reference->OutputNames.empty()) {
    return FileError{settings.reference, "has no outputs, so no output can be compared with it"};
  }
  if (reference || std::any_of(table.columns.begin(), table.columns.end(),
                               [](const TableColumn& column) { return column.output; })) {
    return std::nullopt;
  }
  return FileError{action.file == kStdioArgument ? std::string(kStandardInput) : action.file,
                   "the table has no output column and no --reference is in force: the test "
                   "would check nothing"};
}

FileStatus Session::Test(const Action& action) {
  TestTable table;
  const bool from_table = action.kind == Action::Kind::kTest;
  FileStatus error = from_table ? ReadTable(action.file, table) : MakeTable(action, table);
  if (error) return error;
  if (FileStatus nothing = CheckSomethingIsCompared(action, table)) return nothing;
  const std::string name =
      from_table ? (action.file == kStdioArgument ? std::string(kStandardInput) : action.file)
                 : settings.reference;
  const std::string shown = QuoteFileName(name);
  TestLines lines(*this);
  if (FileStatus error = lines.Open()) return error;
  Observation observation(*this);
  if (FileStatus error = observation.Open()) return error;
  if (report) {
    report->BeginTest(shown, from_table                              ? "table"
                             : action.kind == Action::Kind::kTestAll ? "all"
                                                                     : "random");
  }
  VerdictTeller teller(*this, table, shown, from_table ? kShownTableRows : kShownMadeRows);
  TableTest test;
  test.network = &tables;
  test.reference = reference.get();
  test.table = &table;
  test.options.observer = observation.Observer();
  test.options.tables_read_after = tables_read_later;
  test.lines = [&lines](std::string_view line) { return lines.Take(line); };
  test.verdict = [&teller](const RowVerdict& verdict) { teller.Take(verdict); };
  double seconds = 0;
  const TableTestResult result = RunWatched(*this, test, seconds);
  FileStatus closed = observation.Close();
  FileStatus written = lines.Close();
  if (result.stopped) return std::nullopt;
  if (written) return written;
  if (closed) return closed;
  if (result.problem) {
    return FileError{shown + ":" + std::to_string(result.problem->line) + ":" +
                         std::to_string(result.problem->column),
                     result.problem->message, true};
  }
  if (stats) Tell(FormatRunStats(name, result.counts, seconds));
  if (FileStatus flushed = FlushOut()) return flushed;
  teller.Summary(result);
  any_mismatch = any_mismatch || !result.Passed();
  return std::nullopt;
}

}  // namespace gatesim
