#include "engine/compiled_run.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/compiled_evaluation.h"
#include "engine/compiled_network.h"
#include "engine/parallel_evaluator.h"
#include "simulation/logic_text.h"

namespace gatesim {

class CompiledRun {
 public:
  CompiledRun(NetworkTables& tables, const CompiledRunHooks& hooks)
      : tables_(tables),
        hooks_(hooks),
        network_(CompileNetwork(tables)),
        values_(InitialValues(network_)),
        parallel_(network_, hooks.block_words),
        stride_(network_.input_signals.size() + 1),
        max_words_(WidestBlock(stride_)),
        checkpoint_(hooks.control) {}

  // Runs every vector of `in`, counted into `counts`; returns false when
  // the sink or a stop ended the run.
  bool Run(VectorSource& in, RunCounts& counts) {
    in_ = &in;
    counts_ = &counts;
    in.StopWhen(hooks_.control.stop);
    return RunSource();
  }

  void Finish() {
    if (!hooks_.write_back) return;
    CommitBlock();
    WriteBack(network_, values_, tables_);
  }

 private:
  bool RunSource() {
    VectorSource& in = *in_;
    const WaitSink& before_wait = hooks_.before_wait;
    const std::size_t block_vectors = max_words_ * kBlockVectors;
    const std::size_t block_bytes = block_vectors * stride_;
    for (;;) {
      if (in.Streaming() && in.available() < stride_ && !in.AtEnd()) {
        if (before_wait && !before_wait()) return false;
        checkpoint_.Waiting();
      }
      const std::size_t available = in.Fill(block_bytes, stride_);
      // A stop may have ended the input early: what it cut is not run.
      if (checkpoint_.StopRequested()) return false;
      // Whole vectors: all their characters are there. The vector during
      // which the file ends is whole too when only its discarded character
      // is missing; it is then the last.
      std::size_t whole = available / stride_;
      bool ends = false;
      if (in.AtEnd() && available < block_bytes && available % stride_ == stride_ - 1) {
        ++whole;
        ends = true;
      }
      if (whole == 0) {  // the last vector, some of its inputs at -1
        bool go_on = RunVector(in.data(), available);
        in.Consume(available);
        return go_on;
      }
      const std::size_t count = std::min(whole, block_vectors);
      ends = ends && count == whole;
      std::size_t done = 0;
      if (!RunBlock(count, ends, done)) return false;
      if (ends && done == count) return true;
      if (!checkpoint_.Pass(*counts_)) return false;
    }
  }

  // Wide blocks only while their bytes stay small, so that the window on
  // the vector file does too when vectors are long, and no wider than the
  // evaluator keeps.
  std::size_t WidestBlock(std::size_t stride) const {
    constexpr std::size_t kWindowBytes = 4 << 20;
    std::size_t words = parallel_.MaxWords();
    while (words > 1 && words * kBlockVectors * stride > kWindowBytes) words /= 2;
    return words;
  }

  // The words of the widest block that `count` whole vectors fill, or 1 for
  // a short block.
  std::size_t BlockWords(std::size_t count) const {
    std::size_t words = max_words_;
    while (words > 1 && count < words * kBlockVectors) words /= 2;
    return words;
  }

  // Up to `count` whole vectors (the last without its discarded character
  // when `ends`): a block at once when the evaluator allows, else up to 64
  // one by one. `done` tells how many ran.
  bool RunBlock(std::size_t count, bool ends, std::size_t& done) {
    const std::size_t words = BlockWords(count);
    const std::size_t take = std::min(count, words * kBlockVectors);
    const std::size_t bytes = take * stride_ - (ends && take == count ? 1 : 0);
    if (!prepared_) {
      CommitBlock();
      parallel_ok_ = parallel_.Prepare(values_);
      prepared_ = true;
    }
    const std::size_t evaluated =
        parallel_ok_ ? parallel_.Evaluate(BlockBytes(take, bytes, words), words) : 0;
    if (evaluated > 0) {
      done = std::min(evaluated, take);
      // The lanes after a short block's vectors are filler, which the next
      // block would carry on from: it starts afresh from the values
      // instead. (Only a run fed in pieces has blocks after a short one.)
      if (take < words * kBlockVectors) prepared_ = false;
      return EmitBlock(done, done == take ? bytes : done * stride_);
    }
    prepared_ = false;
    done = std::min(take, kBlockVectors);
    for (std::size_t lane = 0; lane < done; ++lane) {
      const std::size_t size = std::min(stride_, bytes - lane * stride_);
      if (!RunVector(in_->data(), size)) return false;
      in_->Consume(size);
      if (!checkpoint_.Pass(*counts_)) return false;
    }
    return true;
  }

  // Hands on the lines of the block just evaluated.
  bool EmitBlock(std::size_t count, std::size_t bytes) {
    const bool three_valued = parallel_.ThreeValued();
    if (count % kBlockVectors == 0) {
      counts_->full_blocks += count / kBlockVectors;
      if (three_valued) counts_->full_three_valued_blocks += count / kBlockVectors;
    }
    const std::size_t stop = HandOn(count);
    const std::size_t emitted = std::min(count, stop + 1);
    for (std::size_t lane = 0; lane < emitted; ++lane) Count(parallel_.Passes(lane));
    counts_->block_vectors += emitted;
    if (three_valued) counts_->three_valued_block_vectors += emitted;
    if (stop < count) {
      pending_lane_ = stop;
      return false;
    }
    // Blocks in a row need nothing from values_; it catches up when a
    // vector runs sequentially or the run ends.
    pending_lane_ = count - 1;
    in_->Consume(bytes);
    return true;
  }

  // Hands on the lines of the block's first `count` vectors; returns the
  // lane after whose line the run stops, or `count`.
  std::size_t HandOn(std::size_t count) {
    if (hooks_.equal_lines) {
      std::string_view lines = parallel_.EqualLines(count);
      if (!lines.empty()) return hooks_.equal_lines(lines, lines.size() / count);
    }
    for (std::size_t lane = 0; lane < count; ++lane) {
      if (!hooks_.line(parallel_.Line(lane))) return lane;
    }
    return count;
  }

  // The bytes of the block: the input itself, or for a short block a copy
  // filled up with repeats of its first vector (lanes whose lines are never
  // used).
  const char* BlockBytes(std::size_t count, std::size_t bytes, std::size_t words) {
    const std::size_t lanes = words * kBlockVectors;
    if (count == lanes && bytes == count * stride_) return in_->data();
    padded_.assign(in_->data(), bytes);
    padded_.resize(count * stride_, '\n');
    while (padded_.size() < lanes * stride_) padded_.append(padded_, 0, stride_);
    return padded_.data();
  }

  // One vector from `available` bytes; inputs without a character get -1.
  bool RunVector(const char* bytes, std::size_t available) {
    CommitBlock();
    const auto& inputs = network_.input_signals;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      values_[inputs[i]] =
          i < available ? ValueOfCharacter(static_cast<unsigned char>(bytes[i])) : kUndefined;
    }
    Count(EvaluateCompiled(network_, values_));
    line_.clear();
    for (std::uint32_t output : network_.output_signals) AppendValue(line_, values_[output]);
    line_ += '\n';
    return hooks_.line(line_);
  }

  void CommitBlock() {
    if (pending_lane_ != kNoLane) parallel_.Commit(pending_lane_, values_);
    pending_lane_ = kNoLane;
  }

  void Count(std::uint64_t passes) {
    ++counts_->vectors;
    counts_->passes += passes;
    counts_->gate_evaluations += passes * tables_.GateList.size();
  }

  NetworkTables& tables_;
  VectorSource* in_ = nullptr;  // of the Run() going on
  RunCounts* counts_ = nullptr;
  const CompiledRunHooks& hooks_;
  CompiledNetwork network_;
  std::vector<std::int8_t> values_;
  ParallelEvaluator parallel_;
  const std::size_t stride_;
  const std::size_t max_words_;  // of a block
  RunCheckpoint checkpoint_;
  bool prepared_ = false;
  bool parallel_ok_ = false;
  // When values_ lags behind a block: the vector of the block it should show.
  static constexpr std::size_t kNoLane = SIZE_MAX;
  std::size_t pending_lane_ = kNoLane;
  std::string padded_;
  std::string line_;
};

void RunCompiled(NetworkTables& tables, VectorSource& in, RunCounts& counts,
                 const CompiledRunHooks& hooks) {
  CompiledRun run(tables, hooks);
  run.Run(in, counts);
  run.Finish();
}

CompiledRunner::CompiledRunner(NetworkTables& tables, const CompiledRunHooks& hooks)
    : run_(std::make_unique<CompiledRun>(tables, hooks)) {}

CompiledRunner::~CompiledRunner() = default;

bool CompiledRunner::Run(VectorSource& in, RunCounts& counts) { return run_->Run(in, counts); }

void CompiledRunner::Finish() { run_->Finish(); }

}  // namespace gatesim
