#include "engine/parallel_evaluator.h"

#include <unistd.h>

#include <algorithm>

namespace gatesim {

std::size_t WordsPerSignal(std::size_t signals) {
  // Measured on 2 MiB of second-level cache: the EPFL multiplier (value
  // array 3.3 MB at 8 words, 1.6 MB at 4) runs 16% faster at 4 words, c6288
  // (0.3 MB) 7% slower. A network that misses the cache at 4 words as well
  // gains nothing from narrower blocks, which only multiply the passes: a
  // random layered network of 100,000 gates evaluates 64 G gate
  // evaluations/s at 8 words, 68 at 4, 29 at 2; one of 1,000,000 gates 32,
  // 26, 13.
  const long reported = ::sysconf(_SC_LEVEL2_CACHE_SIZE);
  const std::size_t cache =
      reported > 0 ? static_cast<std::size_t>(reported) : std::size_t{1} << 20;
  const std::size_t widest = signals * kMaxWords * sizeof(std::uint64_t);
  return widest > cache && widest / 2 <= cache ? kMaxWords / 2 : kMaxWords;
}

ParallelEvaluator::ParallelEvaluator(const CompiledNetwork& network, std::size_t max_words)
    : network_(network) {
  // A name standing twice in InputNames keeps the value of its last
  // character.
  std::vector<bool> seen(network.signal_count());
  const auto& inputs = network.input_signals;
  for (std::size_t p = inputs.size(); p-- > 0;) {
    if (seen[inputs[p]]) continue;
    seen[inputs[p]] = true;
    input_positions_.push_back({static_cast<std::uint32_t>(p), inputs[p], true});
  }
  const auto signals = static_cast<std::uint32_t>(network.signal_count());
  extra_ = {signals, signals + 1, signals + 2, signals + 3};
  discard_ = signals + 4;
  stride_ = max_words != 0 ? max_words : WordsPerSignal(signals + 5);
}

bool ParallelEvaluator::Prepare(const std::vector<std::int8_t>& values) {
  const CompiledNetwork& net = network_;
  liveness_ = FindLiveGates(net, values);
  two_valued_ok_ = three_valued_ok_ = three_valued_built_ = false;
  if (HasStaleRead(net, liveness_)) return false;
  two_valued_ok_ = true;
  for (std::uint32_t s : net.output_signals) {
    if (!liveness_.defined[s]) two_valued_ok_ = false;
  }
  three_valued_ok_ = !ReadsInputNameBeforeLiveDriver(net, liveness_);
  if (!two_valued_ok_ && !three_valued_ok_) return false;

  checked_positions_.clear();
  for (InputPosition& input : input_positions_) {
    input.checked = liveness_.last_live_driver[input.signal] == kNoGate ||
                    liveness_.read_from_vector[input.signal];
    if (input.checked) checked_positions_.push_back(input.position);
  }
  if (two_valued_ok_) BuildProgram(liveness_.live);
  ResetWords(values, liveness_.dynamic);
  return true;
}

void ParallelEvaluator::BuildProgram(const std::vector<bool>& live) {
  const CompiledNetwork& net = network_;
  steps_.clear();
  // Per signal, the step that last stored a live gate's result into it.
  std::vector<std::uint32_t> result_step(net.signal_count(), kNoStep);
  const std::uint32_t* pins = net.pins.data();
  for (std::size_t g = 0; g < net.gate_count(); ++g) {
    if (!live[g]) continue;
    const std::uint32_t* inputs = pins + net.pin_begin[g];
    const std::uint32_t* outputs = pins + net.out_begin[g];
    const std::size_t input_count = net.out_begin[g] - net.pin_begin[g];
    const std::size_t output_count = net.pin_begin[g + 1] - net.out_begin[g];
    if (FoldsIntoItsInputsStep(net.gate_types[g], inputs, input_count, outputs, output_count,
                               result_step)) {
      continue;
    }
    AddGate(net.gate_types[g], inputs, input_count, outputs, output_count);
    // The first output takes the result; the others copy it in steps of
    // their own.
    for (std::size_t i = 0; i < output_count; ++i) {
      result_step[outputs[i]] =
          i == 0 ? static_cast<std::uint32_t>(steps_.size() - output_count) : kNoStep;
    }
  }
  // From signal indices to where their words start.
  const auto stride = static_cast<std::uint32_t>(stride_);
  for (Step& step : steps_) {
    step.a *= stride, step.b *= stride, step.out *= stride, step.inverted *= stride;
  }
}

// A "not" of one input and one output stores, in the step that last stored
// its input, the inverse of that step's result, instead of a step of its
// own. Done only where nothing can tell: the input keeps that value up to
// the "not", and the output has only this driver and is no input name, so
// no gate reads it before this one (that would be a stale read, which rules
// blocks out).
bool ParallelEvaluator::FoldsIntoItsInputsStep(GateType type, const std::uint32_t* inputs,
                                               std::size_t input_count,
                                               const std::uint32_t* outputs,
                                               std::size_t output_count,
                                               const std::vector<std::uint32_t>& result_step) {
  if (type != GateType::kNot || input_count != 1 || output_count != 1) return false;
  const std::uint32_t in = inputs[0], out = outputs[0];
  if (in == out || result_step[in] == kNoStep || liveness_.live_drivers[out] != 1 ||
      liveness_.is_input[out]) {
    return false;
  }
  Step& step = steps_[result_step[in]];
  if (step.inverted != discard_) return false;
  step.inverted = out;
  return true;
}

// Signals that do not change within a block hold their value in every lane.
void ParallelEvaluator::ResetWords(const std::vector<std::int8_t>& values,
                                   const std::vector<bool>& dynamic) {
  const std::size_t signals = network_.signal_count();
  defined_at_ = (signals + 5) * stride_;
  words_.assign(2 * defined_at_, kAllLanes);
  std::fill_n(words_.begin() + extra_.zeros * stride_, stride_, 0);
  blank_.assign(signals, false);
  dynamic_.clear();
  for (std::size_t s = 0; s < signals; ++s) {
    std::fill_n(words_.begin() + s * stride_, stride_, values[s] == 1 ? kAllLanes : 0);
    std::fill_n(words_.begin() + defined_at_ + s * stride_, stride_,
                values[s] == 0 || values[s] == 1 ? kAllLanes : 0);
    blank_[s] = values[s] == kNotEntered;
    if (dynamic[s]) dynamic_.push_back(static_cast<std::uint32_t>(s));
  }
  defined_stale_ = false;
  words_used_ = 1;
}

void ParallelEvaluator::AddGate(GateType type, const std::uint32_t* inputs, std::size_t input_count,
                                const std::uint32_t* outputs, std::size_t output_count) {
  if (output_count == 0) return;
  // and, or and xor fold pairwise; "not" (NAND) folds as and until its last
  // step.
  const GateType fold = type == GateType::kNot ? GateType::kAnd : type;
  if (input_count == 0) {
    // The value of a gate without inputs: and 1, the others 0.
    std::uint32_t constant = type == GateType::kAnd ? extra_.ones : extra_.zeros;
    steps_.push_back({constant, constant, outputs[0], discard_, GateType::kAnd});
  } else if (input_count == 1) {
    // x op x is x for and and or (and ~x for NAND); xor needs x ^ 0.
    std::uint32_t other = type == GateType::kXor ? extra_.zeros : inputs[0];
    steps_.push_back({inputs[0], other, outputs[0], discard_, type});
  } else {
    std::uint32_t folded = inputs[0];
    for (std::size_t i = 1; i + 1 < input_count; ++i) {
      steps_.push_back({folded, inputs[i], extra_.fold, discard_, fold});
      folded = extra_.fold;
    }
    steps_.push_back({folded, inputs[input_count - 1], outputs[0], discard_, type});
  }
  for (std::size_t i = 1; i < output_count; ++i) {
    steps_.push_back({outputs[0], outputs[0], outputs[i], discard_, GateType::kAnd});
  }
}

// Whether every character that decides, in the decoded block, is "0" or
// "1".
bool ParallelEvaluator::CheckedDefined(std::size_t words) const {
  const std::size_t positions = network_.input_signals.size();
  std::uint64_t defined = kAllLanes;
  for (std::size_t w = 0; w < words; ++w) {
    const std::uint64_t* word = columns_.defined.data() + w * positions;
    for (std::uint32_t position : checked_positions_) defined &= word[position];
  }
  return defined == kAllLanes;
}

// A block with an undefined character that decides takes the three-valued
// program as a whole: several narrower passes over the network would cost
// more than the wider one. Decided before anything changes: the words of
// the last block must stay intact for Commit() when neither program takes
// this one.
std::size_t ParallelEvaluator::Evaluate(const char* bytes, std::size_t words) {
  if (words > stride_) return 0;  // wider than a signal's words: not taken
  DecodeColumns(bytes, network_.input_signals.size(), words, columns_);
  const bool two_valued = two_valued_ok_ && CheckedDefined(words);
  if (!two_valued && !three_valued_ok_) return 0;
  const std::size_t last_words = words_used_;
  words_used_ = words;
  if (two_valued) {
    EvaluateTwoValued();
  } else {
    EvaluateThreeValued(last_words - 1);
  }
  return words * kBlockVectors;
}

// The decoded words of each input name's last position into its value
// words, and into its definedness words too when `with_definedness`.
void ParallelEvaluator::SetInputWords(bool with_definedness) {
  const std::size_t positions = network_.input_signals.size();
  for (auto [position, signal, checked] : input_positions_) {
    std::uint64_t* words = &words_[signal * stride_];
    for (std::size_t w = 0; w < words_used_; ++w) {
      words[w] = columns_.value[w * positions + position];
      if (with_definedness) words[defined_at_ + w] = columns_.defined[w * positions + position];
    }
  }
}

namespace {

template <std::size_t W, typename Step>
[[gnu::always_inline]] inline void RunTwoValued(const Step* steps, std::size_t count,
                                                std::uint64_t* words) {
  for (std::size_t i = 0; i < count; ++i) {
    const Step& step = steps[i];
    Lanes<W> a, b, result;
    LoadLanes<W>(a, words + step.a);
    LoadLanes<W>(b, words + step.b);
    ApplyLanes<W>(result, MasksOf(step.type), a, b);
    StoreLanes<W>(words + step.out, result);
    // A step without a folded "not" stores this into a word nothing reads.
    const Lanes<W> inverted = ~result;
    StoreLanes<W>(words + step.inverted, inverted);
  }
}

}  // namespace

// Compiled for each instruction set, each block width.
GATESIM_TARGET_CLONES
void ParallelEvaluator::RunTwoValuedWide(const Step* steps, std::size_t count, std::uint64_t* words,
                                         std::size_t block_words) {
  switch (block_words) {
    case 1:
      return RunTwoValued<1>(steps, count, words);
    case 2:
      return RunTwoValued<2>(steps, count, words);
    case 4:
      return RunTwoValued<4>(steps, count, words);
    default:
      return RunTwoValued<kMaxWords>(steps, count, words);
  }
}

void ParallelEvaluator::EvaluateTwoValued() {
  SetInputWords(false);
  RunTwoValuedWide(steps_.data(), steps_.size(), words_.data(), words_used_);
  three_valued_ = false;
  defined_stale_ = true;
  std::fill_n(second_pass_, kMaxWords, 0);
  FormatColumns();
}

void ParallelEvaluator::EvaluateThreeValued(std::size_t before_word) {
  if (!three_valued_built_) {
    three_valued_program_.Build(network_, liveness_, blank_, extra_);
    three_valued_built_ = true;
  }
  SetInputWords(true);
  std::uint64_t defined_new[kMaxWords] = {}, undefined_output[kMaxWords] = {};
  // After a two-valued block every changing signal is defined: the program
  // takes that instead of the stale definedness words, and leaves them
  // right.
  three_valued_program_.Run(words_.data(), words_.data() + defined_at_, stride_, words_used_,
                            before_word, defined_stale_, defined_new);
  defined_stale_ = false;
  bool any_undefined = false;
  for (std::size_t w = 0; w < words_used_; ++w) {
    for (std::uint32_t s : network_.output_signals) {
      undefined_output[w] |= ~words_[defined_at_ + s * stride_ + w];
    }
    second_pass_[w] = undefined_output[w] & defined_new[w];
    any_undefined |= undefined_output[w] != 0;
  }
  three_valued_ = true;
  if (any_undefined) {
    FormatLanes();
  } else {
    FormatColumns();
  }
}

// Every output defined in every lane: lines of equal length, 64 outputs of
// 64 lines at a time.
void ParallelEvaluator::FormatColumns() {
  const auto& outputs = network_.output_signals;
  const std::size_t length = outputs.size() + 1;
  line_starts_.clear();
  lines_.assign(kBlockVectors * words_used_ * length, '\n');
  std::uint64_t tile[64];
  for (std::size_t w = 0; w < words_used_; ++w) {
    for (std::size_t first = 0; first < outputs.size(); first += 64) {
      const std::size_t count = std::min<std::size_t>(64, outputs.size() - first);
      for (std::size_t i = 0; i < count; ++i) {
        tile[i] = words_[outputs[first + i] * stride_ + w];
      }
      WriteDigitColumns(tile, count, lines_.data() + w * kBlockVectors * length + first, length);
    }
  }
}

// Some output undefined in some lane: lines written one by one.
void ParallelEvaluator::FormatLanes() {
  lines_.clear();
  line_starts_.clear();
  for (std::size_t lane = 0; lane < kBlockVectors * words_used_; ++lane) {
    line_starts_.push_back(static_cast<std::uint32_t>(lines_.size()));
    const std::size_t w = lane / 64, bit = lane % 64;
    for (std::uint32_t s : network_.output_signals) {
      if ((words_[defined_at_ + s * stride_ + w] >> bit) & 1) {
        lines_ += static_cast<char>('0' + ((words_[s * stride_ + w] >> bit) & 1));
      } else {
        lines_ += "-1";
      }
    }
    lines_ += '\n';
  }
  line_starts_.push_back(static_cast<std::uint32_t>(lines_.size()));
}

std::string_view ParallelEvaluator::Line(std::size_t lane) const {
  if (line_starts_.empty()) {
    const std::size_t length = network_.output_signals.size() + 1;
    return std::string_view(lines_).substr(lane * length, length);
  }
  return std::string_view(lines_).substr(line_starts_[lane],
                                         line_starts_[lane + 1] - line_starts_[lane]);
}

std::string_view ParallelEvaluator::EqualLines(std::size_t count) const {
  if (!line_starts_.empty()) return {};
  return std::string_view(lines_).substr(0, count * (network_.output_signals.size() + 1));
}

std::int8_t ParallelEvaluator::Value(std::uint32_t index, std::size_t lane) const {
  const std::size_t at = index * stride_ + lane / 64, bit = lane % 64;
  const bool defined =
      ((words_[defined_at_ + at] >> bit) & 1) || (defined_stale_ && liveness_.dynamic[index]);
  if (!defined) return blank_[index] ? kNotEntered : kUndefined;
  return static_cast<std::int8_t>((words_[at] >> bit) & 1);
}

void ParallelEvaluator::Commit(std::size_t lane, std::vector<std::int8_t>& values) const {
  for (std::uint32_t s : dynamic_) values[s] = Value(s, lane);
}

}  // namespace gatesim
