/*
 * Runs a table through one or two networks a piece at a time and checks each row against its
 * output line. ForEachRow feeds TestInPieces, which keeps the row and appends its vector to each
 * Side; a full piece makes RunPiece run the sides and then check the kept rows. Row k, vector k
 * and line k of a piece belong together, so rows and vectors are added and cleared in step. Finish
 * comes after the last piece, before the counts are read.
 */
#include "tables/table_test.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "run/piece_run.h"

namespace gatesim {
namespace {

// Rows per piece: a multiple of the widest block, and about a megabyte of
// vectors, so that wide networks do not hold many rows at once.
std::size_t PieceRows(std::size_t inputs) {
  constexpr std::size_t kPieceBytes = 1 << 20;
  constexpr std::size_t kBlock = 512;
  // A row takes a byte per input and one for its line end. With 99 inputs, 1048576 / 100 is 10485,
  // rounded down to 10240; with 4095 inputs it is 256, which rounds to 0 and is raised to 512.
  const std::size_t rows = kPieceBytes / (inputs + 1);
  return std::max(kBlock, rows / kBlock * kBlock);
}

// One network's side of the test: the vectors of the piece and the lines
// its run gave for them.
class Side {
 public:
  // The line sink captures `this`, so a Side must stay where it was built.
  Side(NetworkTables& tables, const TestTable& table, const RunOptions& options, LineSink extra)
      : encoder_(table, tables.InputNames),
        extra_(std::move(extra)),
        run_(tables, options, [this](std::string_view line) { return Take(line); }) {}

  void Add(const ConcreteRow& row) {
    if (rows_ > 0) vectors_ += '\n';
    encoder_.Append(row, vectors_);
    ++rows_;
  }

  // Runs the piece; false when the run was ended (a stop, a refused line).
  bool Run() {
    // Cleared before the run and not after it, so that Line can read the results until the next
    // piece.
    lines_.clear();
    starts_.clear();
    const bool go_on = run_.Run(vectors_);
    vectors_.clear();
    rows_ = 0;
    return go_on;
  }

  // Line k of the piece without its line end, or nothing.
  std::string_view Line(std::size_t k) const {
    if (k >= starts_.size()) return {};
    const std::size_t end = k + 1 < starts_.size() ? starts_[k + 1] : lines_.size();
    return std::string_view(lines_).substr(starts_[k], end - starts_[k] - 1);
  }
  bool HasLine(std::size_t k) const { return k < starts_.size(); }

  void Finish() { run_.Finish(); }
  const RunCounts& Counts() const { return run_.Counts(); }
  bool Refused() const { return refused_; }

 private:
  bool Take(std::string_view line) {
    starts_.push_back(lines_.size());
    lines_ += line;
    // Remembered, because a false from run_ alone does not tell a refused line from a stop.
    if (extra_ && !extra_(line)) refused_ = true;
    return !refused_;
  }

  RowVectors encoder_;
  LineSink extra_;
  PieceRun run_;
  std::string vectors_;
  std::size_t rows_ = 0;
  std::string lines_;
  std::vector<std::size_t> starts_;
  bool refused_ = false;
};

class TestInPieces {
 public:
  explicit TestInPieces(const TableTest& test)
      : test_(test),
        network_(*test.network, *test.table, test.options, test.lines),
        checker_(*test.table, test.network->OutputNames,
                 test.reference ? &test.reference->OutputNames : nullptr),
        piece_rows_(test.piece_rows > 0 ? test.piece_rows
                                        : PieceRows(test.network->InputNames.size())) {
    if (test.reference != nullptr) {
      // Only the stop flag and the engine carry over; the observer and the progress sink stay with
      // the tested network.
      RunOptions options;
      options.stop = test.options.stop;
      options.engine = test.options.engine;
      reference_ = std::make_unique<Side>(*test.reference, *test.table, options, LineSink());
    }
    rows_.reserve(std::min<std::uint64_t>(piece_rows_, CountRows(*test.table)));
  }

  TableTestResult Run() {
    result_.problem = ForEachRow(*test_.table, [this](const ConcreteRow& row) {
      rows_.push_back(row);
      network_.Add(row);
      if (reference_) reference_->Add(row);
      return rows_.size() < piece_rows_ || RunPiece();
    });
    // The rows after the last full piece still wait here. They are not run when the walk met a
    // problem or the test has ended.
    if (!result_.problem && !ended_ && !rows_.empty()) RunPiece();
    network_.Finish();
    if (reference_) reference_->Finish();
    result_.counts = network_.Counts();
    return result_;
  }

 private:
  bool RunPiece() {
    const bool ran = network_.Run() && (!reference_ || reference_->Run());
    const volatile std::sig_atomic_t* stop = test_.options.stop;
    result_.stopped = stop != nullptr && *stop != 0;
    result_.lines_refused = network_.Refused();
    ended_ = !ran || result_.stopped || result_.lines_refused;
    if (!ended_) Check();
    // Rows of an ended piece are dropped here too, without a verdict.
    rows_.clear();
    return !ended_;
  }

  void Check() {
    RowVerdict verdict;
    for (std::size_t k = 0; k < rows_.size(); ++k) {
      // Points into rows_, which is cleared after Check, so the verdict callback must not keep the
      // pointer.
      verdict.row = &rows_[k];
      checker_.Check(network_.Line(k), reference_ ? reference_->Line(k) : std::string_view(),
                     verdict);
      // Line gives an empty view for a missing line and for an empty one; HasLine tells them
      // apart.
      verdict.has_line = verdict.has_line && network_.HasLine(k);
      ++result_.rows;
      if (!verdict.Passed()) ++result_.mismatched;
      if (test_.verdict) test_.verdict(verdict);
    }
  }

  const TableTest& test_;
  Side network_;
  std::unique_ptr<Side> reference_;
  RowChecker checker_;
  const std::size_t piece_rows_;
  std::vector<ConcreteRow> rows_;
  TableTestResult result_;
  bool ended_ = false;
};

}  // namespace

TableTestResult RunTableTest(const TableTest& test) { return TestInPieces(test).Run(); }

}  // namespace gatesim
