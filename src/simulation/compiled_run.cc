/*
 * Runs the input vectors over a compiled form of the network, a block at a time where input and
 * evaluator allow, otherwise singly. Both ways share values_, the signal state that carries over
 * from one vector to the next. After a block that state is updated late: CommitBlock() has to run
 * before values_ is used, as RunVector() and Finish() do. The tables receive the values only in
 * Finish().
 */
#include "simulation/compiled_run.h"

#include <array>
#include <chrono>
#include <string>

#include "simulation/compiled_network.h"
#include "simulation/parallel_block.h"
#include "simulation/sequential_engine.h"

namespace gatesim {
namespace {

// Every character but '0' and '1' reads as undefined. The table has 256 entries because it is
// indexed by the byte as unsigned char; a plain char could be negative.
constexpr std::array<std::int8_t, 256> kCharacterValues = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(kUndefined);
  values['0'] = 0;
  values['1'] = 1;
  return values;
}();

// Calls the progress sink at most every 100 ms, looking at the clock only
// every so many vectors so that small networks do not pay for it.
class ProgressClock {
 public:
  ProgressClock(const ProgressSink& sink, std::size_t gates)
      : sink_(sink), check_every_(gates >= 1000 ? 1 : 256) {}

  void Tick(const RunCounts& counts) {
    // Compared with < because a block raises the count by 64 at once. In a small network the clock
    // is read at 64 vectors, which sets the next check to 320; the calls at 128, 192 and 256
    // return here.
    if (!sink_ || counts.vectors < next_check_) return;
    next_check_ = counts.vectors + check_every_;
    auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    sink_(counts);
  }

 private:
  const ProgressSink& sink_;
  std::uint64_t check_every_;
  std::uint64_t next_check_ = 0;
  // Starts at construction, so the first report comes no sooner than 100 ms into the run.
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

class CompiledRun {
 public:
  CompiledRun(NetworkTables& tables, VectorSource& in, RunCounts& counts, const LineSink& sink)
      : tables_(tables),
        in_(in),
        counts_(counts),
        sink_(sink),
        network_(CompileNetwork(tables)),
        values_(InitialValues(network_)),
        parallel_(network_),
        stride_(network_.input_signals.size() + 1) {}

  // Runs every vector; returns false when the sink stopped the run.
  bool Run(const ProgressSink& progress) {
    ProgressClock clock(progress, network_.gate_count());
    // A vector takes one byte per input plus one for the line end: 3 inputs give a stride of 4 and
    // a block of 256 bytes.
    const std::size_t block_bytes = kBlockVectors * stride_;
    for (;;) {
      if (in_.Fill(block_bytes) >= block_bytes) {
        if (!RunBlock()) return false;
      } else {
        std::size_t available = in_.Fill(stride_);
        // Fewer bytes than a stride mark the last vector, which is run even when none are left.
        // With 2 inputs, "10\n01" gives two vectors, while "10\n01\n" gives a third with both
        // inputs undefined.
        bool last = available < stride_;
        if (!RunVector(in_.data(), available)) return false;
        in_.Consume(last ? available : stride_);
        if (last) return true;
      }
      clock.Tick(counts_);
    }
  }

  void Finish() {
    CommitBlock();
    WriteBack(network_, values_, tables_);
  }

 private:
  // 64 whole vectors: at once when the evaluator allows, else one by one.
  bool RunBlock() {
    // The answer of Prepare() depends on values_, so it is kept while blocks follow one another
    // and asked for again after a block had to run singly.
    if (!prepared_) {
      CommitBlock();
      parallel_ok_ = parallel_.Prepare(values_);
      prepared_ = true;
    }
    if (parallel_ok_ && parallel_.Evaluate(in_.data())) {
      const std::string& lines = parallel_.Lines();
      const std::size_t length = parallel_.LineLength();
      counts_.block_vectors += kBlockVectors;
      for (std::size_t lane = 0; lane < kBlockVectors; ++lane) {
        // A vector in a block counts as one pass; a single one counts the passes
        // EvaluateCompiled() returns.
        Count(1);
        if (!sink_(std::string_view(lines.data() + lane * length, length))) {
          parallel_.Commit(lane, values_);
          return false;
        }
      }
      // Blocks in a row need nothing from values_; it catches up when a
      // vector runs sequentially or the run ends.
      block_pending_ = true;
      in_.Consume(kBlockVectors * stride_);
      return true;
    }
    // Single vectors move values_ on, so the next block must be prepared afresh.
    prepared_ = false;
    for (std::size_t lane = 0; lane < kBlockVectors; ++lane) {
      if (!RunVector(in_.data(), stride_)) return false;
      in_.Consume(stride_);
    }
    return true;
  }

  // One vector from `available` bytes; inputs without a character get -1.
  bool RunVector(const char* bytes, std::size_t available) {
    // Signals start from the values the previous vector left, so a pending block has to reach
    // values_ before the inputs are written.
    CommitBlock();
    const auto& inputs = network_.input_signals;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      values_[inputs[i]] =
          i < available ? kCharacterValues[static_cast<unsigned char>(bytes[i])] : kUndefined;
    }
    Count(EvaluateCompiled(network_, values_));
    line_.clear();
    for (std::uint32_t output : network_.output_signals) {
      // An undefined output takes two characters, so line lengths vary: outputs 1, undefined, 0
      // give "1-10\n".
      if (values_[output] == kUndefined) {
        line_ += "-1";
      } else {
        line_ += static_cast<char>('0' + values_[output]);
      }
    }
    line_ += '\n';
    return sink_(line_);
  }

  void CommitBlock() {
    // The last lane holds the state after the block's final vector, which is where the next one
    // starts.
    if (block_pending_) parallel_.Commit(kBlockVectors - 1, values_);
    block_pending_ = false;
  }

  void Count(std::uint64_t passes) {
    ++counts_.vectors;
    counts_.passes += passes;
    // Counts the whole gate list for each pass, gates that were not ready included: 3 passes over
    // 10 gates add 30.
    counts_.gate_evaluations += passes * tables_.GateList.size();
  }

  NetworkTables& tables_;
  VectorSource& in_;
  RunCounts& counts_;
  const LineSink& sink_;
  // Members are initialised in declaration order, and values_, parallel_ and stride_ are built
  // from network_, so it must stay ahead of them.
  CompiledNetwork network_;
  std::vector<std::int8_t> values_;
  ParallelEvaluator parallel_;
  const std::size_t stride_;
  bool prepared_ = false;
  bool parallel_ok_ = false;
  bool block_pending_ = false;  // values_ lags behind the last block
  std::string line_;
};

}  // namespace

void RunCompiled(NetworkTables& tables, VectorSource& in, RunCounts& counts, const LineSink& sink,
                 const ProgressSink& progress) {
  CompiledRun run(tables, in, counts, sink);
  run.Run(progress);
  // A sink that throws skips this step, and the run's values are then not written back.
  run.Finish();
}

}  // namespace gatesim
