// A test table run through a network, and with a reference network through
// both in step: the rows are taken apart piece by piece, each piece's
// positional vectors run in memory on the compiled engine (or the literal
// one, when an observer watches), and every row is checked against its
// output line as soon as the piece has run. Nothing is written to a file
// and no more than one piece of rows stands in memory, however many rows
// the table stands for.
//
// A caller may rely on:
// - the network's lines are those one run of the table's vectors gives
//   (the vectors as BuildTableVectors makes them), its tables left as that
//   run leaves them; the reference's tables likewise keep their values;
// - `verdict` sees every row in order, exactly once, after the lines of its
//   piece went to `lines`;
// - a stop (RunOptions::stop) ends the test at the next vector or block:
//   `stopped` is set and the rows of the unfinished piece get no verdict;
// - an expression problem met while the rows are taken apart ends the test
//   and comes back with its place (a caller that wants it before any run
//   walks the rows once first, as ReadTestTable's callers do).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "network/network_tables.h"
#include "run/vector_run.h"
#include "simulation/run_counts.h"
#include "tables/table_check.h"
#include "tables/test_table.h"

namespace gatesim {

struct TableTest {
  NetworkTables* network = nullptr;
  // When set, every output of the reference is compared with the network's
  // output of the same name; every one of them must be an output of the
  // network.
  NetworkTables* reference = nullptr;
  const TestTable* table = nullptr;
  // The engine, the observer, the stop flag, the progress sink (told the
  // network's counts, whose vectors are the rows done) and whether the
  // network's tables are read afterwards.
  RunOptions options;
  // Every output line of the network, "\n" included, in order (to an output
  // file, say); returning false ends the test (a write failed).
  LineSink lines;
  std::function<void(const RowVerdict&)> verdict;
  // Rows per piece; 0 chooses about a megabyte of vectors (tests make it
  // small to cross many pieces).
  std::size_t piece_rows = 0;
};

struct TableTestResult {
  std::uint64_t rows = 0;  // checked
  std::uint64_t mismatched = 0;
  bool stopped = false;        // by the stop flag
  bool lines_refused = false;  // `lines` returned false
  std::optional<TablePlace> problem;
  RunCounts counts;  // of the network's run
  bool Passed() const { return mismatched == 0 && !stopped && !lines_refused && !problem; }
};

TableTestResult RunTableTest(const TableTest& test);

}  // namespace gatesim
