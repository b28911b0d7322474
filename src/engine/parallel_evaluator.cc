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
  if (two_valued_ok_) {
    two_valued_program_.Build(net, liveness_, {{extra_.zeros, extra_.ones, extra_.fold}, discard_},
                              stride_);
  }
  ResetWords(values, liveness_.dynamic);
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

void ParallelEvaluator::EvaluateTwoValued() {
  SetInputWords(false);
  two_valued_program_.Run(words_.data(), words_used_);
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
