// The state one command's actions share and pass on: the tables, the
// settings in force, the standard streams and what the tests found. Each
// action kind is carried out by a member of its own (session.cc: loads,
// imports, vector writes, dumps; run_action.cc: runs, their checks and
// fault reports; test_action.cc: tests); the library does the work.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "cli/action_table.h"
#include "cli/run_report.h"
#include "cli/settings.h"
#include "import/circuit_import.h"
#include "io/file_error.h"
#include "network/network_tables.h"
#include "prove/proof.h"
#include "run/vector_run.h"
#include "tables/test_report.h"
#include "tables/test_table.h"

namespace gatesim {

struct Session {
  Session(NetworkTables& tables_in, std::FILE* out_in, std::FILE* err_in)
      : tables(tables_in), out(out_in), err(err_in) {}

  NetworkTables& tables;
  std::FILE* out;
  std::FILE* err;
  RunOptions options;  // the copy on standard output and how it is flushed
  Settings settings;
  bool warnings = false;
  bool explain = false;
  bool stats = false;
  bool show_progress = false;
  bool description_loaded = false;
  bool any_mismatch = false;
  bool any_undecided = false;                // a proof that reached its limit
  bool out_closed = false;                   // the reader of standard output went away
  bool tables_read_later = true;             // by an action after the current one
  std::unique_ptr<NetworkTables> reference;  // the one in force, loaded on first use
  std::string reference_loaded;              // the path it was loaded from
  TestReport* report = nullptr;              // collects what tests find, when asked for
  // The permission bits of the earlier reports removed before the first
  // action, by path as given: the new report takes them.
  std::map<std::string, unsigned> report_modes;

  std::optional<unsigned> ReportMode(const std::string& path) const {
    auto found = report_modes.find(path);
    if (found == report_modes.end()) return std::nullopt;
    return found->second;
  }

  // Carries out one action.
  FileStatus Carry(const Action& action);

  // Standard output after its reader went away is left alone; what is
  // left of the copy reaches it here. A dump is not a copy: losing it is
  // an error.
  FileStatus FlushOut(bool copy_only = true);

  // Prints "gatesim: LINE" on standard error, clearing a progress line first.
  void Tell(const std::string& line);
  // With -W: what a description (`text`, named `name`) or an import reads
  // differently from what its author probably meant, on standard error.
  void WarnDescription(const std::string& name, std::string_view text);
  void WarnImport(const std::vector<ImportWarning>& warnings);
  ProgressDisplay* progress_line = nullptr;  // of the run or test going on

 private:
  FileStatus Load(const std::string& file);
  FileStatus Import(const std::string& file);
  FileStatus WriteVectors(const Action& action);
  FileStatus WriteDump();

  // run_action.cc
  FileStatus Run(const std::string& vector_file);
  FileStatus RunWithFaults(const std::string& vector_file, const RunOptions& options);

  // test_action.cc
  FileStatus Test(const Action& action);
  FileStatus ReadTable(const std::string& table_file, TestTable& table);
  FileStatus MakeTable(const Action& action, TestTable& table);
  FileStatus LoadReference();
  FileStatus CheckReferenceNames(const std::vector<std::string>& inputs, bool both_ways);
  FileStatus CheckSomethingIsCompared(const Action& action, const TestTable& table) const;

  // prove_action.cc
  FileStatus Prove();
  void TellExample(const std::string& shown, const TestTable& table, const RowVerdict& verdict,
                   const prove::CounterexampleRow& cube, std::size_t number);
  FileStatus TellProof(const std::string& shown, const prove::ProofResult& result);
  std::vector<std::string> proof_inputs;  // the columns of the proof going on
};

}  // namespace gatesim
