#include "engine/parallel_evaluator.h"

#include "engine/lane_words.h"

namespace gatesim {

ParallelEvaluator::ParallelEvaluator(const CompiledNetwork& network) : network_(network) {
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
  const std::uint32_t* pins = net.pins.data();
  for (std::size_t g = 0; g < net.gate_count(); ++g) {
    if (!live[g]) continue;
    AddGate(net.gate_types[g], pins + net.pin_begin[g], net.out_begin[g] - net.pin_begin[g],
            pins + net.out_begin[g], net.pin_begin[g + 1] - net.out_begin[g]);
  }
}

// Signals that do not change within a block hold their value in every lane.
void ParallelEvaluator::ResetWords(const std::vector<std::int8_t>& values,
                                   const std::vector<bool>& dynamic) {
  const std::size_t signals = network_.signal_count();
  words_.assign(signals + 4, 0);
  defined_.assign(signals + 4, kAllLanes);
  words_[extra_.ones] = kAllLanes;
  blank_.assign(signals, false);
  dynamic_.clear();
  for (std::size_t s = 0; s < signals; ++s) {
    words_[s] = values[s] == 1 ? kAllLanes : 0;
    blank_[s] = values[s] == kNotEntered;
    defined_[s] = values[s] == 0 || values[s] == 1 ? kAllLanes : 0;
    if (dynamic[s]) dynamic_.push_back(static_cast<std::uint32_t>(s));
  }
  defined_stale_ = false;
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
    steps_.push_back({constant, constant, outputs[0], GateType::kAnd});
  } else if (input_count == 1) {
    // x op x is x for and and or (and ~x for NAND); xor needs x ^ 0.
    std::uint32_t other = type == GateType::kXor ? extra_.zeros : inputs[0];
    steps_.push_back({inputs[0], other, outputs[0], type});
  } else {
    std::uint32_t folded = inputs[0];
    for (std::size_t i = 1; i + 1 < input_count; ++i) {
      steps_.push_back({folded, inputs[i], extra_.fold, fold});
      folded = extra_.fold;
    }
    steps_.push_back({folded, inputs[input_count - 1], outputs[0], type});
  }
  for (std::size_t i = 1; i < output_count; ++i) {
    steps_.push_back({outputs[0], outputs[0], outputs[i], GateType::kAnd});
  }
}

// "0" and "1" differ from 0x30 in bit 0 only.
bool ParallelEvaluator::CheckedDefined(const char* bytes) const {
  const std::size_t stride = network_.input_signals.size() + 1;
  unsigned bad = 0;
  for (std::size_t lane = 0; lane < kBlockVectors; ++lane) {
    const unsigned char* vector = reinterpret_cast<const unsigned char*>(bytes + lane * stride);
    for (std::uint32_t position : checked_positions_) bad |= (vector[position] ^ 0x30u) & ~1u;
  }
  return bad == 0;
}

// Decided before anything changes: the words of the last block must stay
// intact for Commit() when neither program takes this one.
bool ParallelEvaluator::Evaluate(const char* bytes) {
  if (two_valued_ok_ && CheckedDefined(bytes)) {
    EvaluateTwoValued(bytes);
    return true;
  }
  if (!three_valued_ok_) return false;
  EvaluateThreeValued(bytes);
  return true;
}

void ParallelEvaluator::EvaluateTwoValued(const char* bytes) {
  const std::size_t stride = network_.input_signals.size() + 1;
  for (auto [position, signal, checked] : input_positions_) {
    std::uint64_t word = 0;
    const char* column = bytes + position;
    for (std::size_t lane = 0; lane < kBlockVectors; ++lane) {
      word |= static_cast<std::uint64_t>(column[lane * stride] & 1) << lane;
    }
    words_[signal] = word;
  }
  std::uint64_t* words = words_.data();
  for (const Step& step : steps_) {
    words[step.out] = ApplyWordRule(step.type, words[step.a], words[step.b]);
  }
  three_valued_ = false;
  defined_stale_ = true;
  second_pass_ = 0;
  FormatLines(0);
}

void ParallelEvaluator::EvaluateThreeValued(const char* bytes) {
  if (!three_valued_built_) {
    three_valued_program_.Build(network_, liveness_, blank_, extra_);
    three_valued_built_ = true;
  }
  if (defined_stale_) {
    for (std::uint32_t s : dynamic_) defined_[s] = kAllLanes;
    defined_stale_ = false;
  }
  const std::size_t stride = network_.input_signals.size() + 1;
  for (auto [position, signal, checked] : input_positions_) {
    std::uint64_t value = 0, defined = 0;
    const unsigned char* column = reinterpret_cast<const unsigned char*>(bytes + position);
    for (std::size_t lane = 0; lane < kBlockVectors; ++lane) {
      const unsigned c = column[lane * stride];
      value |= static_cast<std::uint64_t>(c & 1) << lane;
      defined |= static_cast<std::uint64_t>(((c ^ 0x30u) & ~1u) == 0) << lane;
    }
    words_[signal] = value;
    defined_[signal] = defined;
  }
  const std::uint64_t defined_new = three_valued_program_.Run(words_.data(), defined_.data());
  std::uint64_t undefined_output = 0;
  for (std::uint32_t s : network_.output_signals) undefined_output |= ~defined_[s];
  three_valued_ = true;
  second_pass_ = undefined_output & defined_new;
  FormatLines(undefined_output);
}

// Lines of equal length when no output is undefined in any lane, written
// column by column; otherwise lane by lane.
void ParallelEvaluator::FormatLines(std::uint64_t undefined_lanes) {
  const auto& outputs = network_.output_signals;
  const std::size_t length = outputs.size() + 1;
  line_starts_.clear();
  if (undefined_lanes == 0) {
    lines_.assign(kBlockVectors * length, '\n');
    for (std::size_t j = 0; j < outputs.size(); ++j) {
      std::uint64_t word = words_[outputs[j]];
      char* column = lines_.data() + j;
      for (std::size_t lane = 0; lane < kBlockVectors; ++lane) {
        column[lane * length] = static_cast<char>('0' + ((word >> lane) & 1));
      }
    }
    return;
  }
  lines_.clear();
  for (std::size_t lane = 0; lane < kBlockVectors; ++lane) {
    line_starts_.push_back(static_cast<std::uint32_t>(lines_.size()));
    for (std::uint32_t s : outputs) {
      if ((defined_[s] >> lane) & 1) {
        lines_ += static_cast<char>('0' + ((words_[s] >> lane) & 1));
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

std::int8_t ParallelEvaluator::Value(std::uint32_t index, std::size_t lane) const {
  const bool defined =
      ((defined_[index] >> lane) & 1) || (defined_stale_ && liveness_.dynamic[index]);
  if (!defined) {
    return blank_[index] ? kNotEntered : kUndefined;
  }
  return static_cast<std::int8_t>((words_[index] >> lane) & 1);
}

void ParallelEvaluator::Commit(std::size_t lane, std::vector<std::int8_t>& values) const {
  for (std::uint32_t s : dynamic_) values[s] = Value(s, lane);
}

}  // namespace gatesim
