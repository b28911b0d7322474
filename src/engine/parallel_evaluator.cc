#include "engine/parallel_evaluator.h"

#include <iterator>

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
}

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;

// What the values at the start of a block say about each gate and signal.
struct Liveness {
  std::vector<bool> live;                       // per gate
  std::vector<bool> defined;                    // per signal, after the live gates
  std::vector<bool> dynamic;                    // per signal: may change within a block
  std::vector<std::uint32_t> last_live_driver;  // per signal, or kNone
  // Read by some gate before any live gate drove it: its vector value counts.
  std::vector<bool> read_from_vector;
};

// In list order, a gate is live when each input is an input name, driven by
// an earlier live gate, or defined.
Liveness FindLiveGates(const CompiledNetwork& net, const std::vector<std::int8_t>& values) {
  const std::size_t signals = net.signal_count();
  Liveness found{std::vector<bool>(net.gate_count()), std::vector<bool>(signals),
                 std::vector<bool>(signals), std::vector<std::uint32_t>(signals, kNone),
                 std::vector<bool>(signals)};
  for (std::size_t s = 0; s < signals; ++s) found.defined[s] = values[s] != kUndefined;
  for (std::uint32_t s : net.input_signals) found.defined[s] = found.dynamic[s] = true;
  for (std::size_t g = 0; g < net.gate_count(); ++g) {
    bool ready = true;
    for (std::uint32_t p = net.pin_begin[g]; p < net.out_begin[g]; ++p) {
      if (!found.defined[net.pins[p]]) ready = false;
      if (found.last_live_driver[net.pins[p]] == kNone) found.read_from_vector[net.pins[p]] = true;
    }
    if (!ready) continue;
    found.live[g] = true;
    for (std::uint32_t p = net.out_begin[g]; p < net.pin_begin[g + 1]; ++p) {
      found.defined[net.pins[p]] = found.dynamic[net.pins[p]] = true;
      found.last_live_driver[net.pins[p]] = static_cast<std::uint32_t>(g);
    }
  }
  return found;
}

// A signal that a live gate drives after a gate read it: an input name is
// set afresh by every vector, so the reader saw this vector's value;
// anything else would be the last vector's.
bool HasStaleRead(const CompiledNetwork& net, const Liveness& liveness) {
  std::vector<bool> is_input(net.signal_count());
  for (std::uint32_t s : net.input_signals) is_input[s] = true;
  for (std::size_t g = 0; g < net.gate_count(); ++g) {
    for (std::uint32_t p = net.pin_begin[g]; p < net.out_begin[g]; ++p) {
      std::uint32_t driver = liveness.last_live_driver[net.pins[p]];
      if (driver != kNone && driver > g && !is_input[net.pins[p]]) return true;
    }
  }
  return false;
}

}  // namespace

bool ParallelEvaluator::Prepare(const std::vector<std::int8_t>& values) {
  const CompiledNetwork& net = network_;
  const Liveness liveness = FindLiveGates(net, values);
  if (HasStaleRead(net, liveness)) return false;
  for (std::uint32_t s : net.output_signals) {
    if (!liveness.defined[s]) return false;
  }

  checked_positions_.clear();
  for (InputPosition& input : input_positions_) {
    input.checked =
        liveness.last_live_driver[input.signal] == kNone || liveness.read_from_vector[input.signal];
    if (input.checked) checked_positions_.push_back(input.position);
  }
  BuildProgram(liveness.live);
  ResetWords(values, liveness.dynamic);
  return true;
}

void ParallelEvaluator::BuildProgram(const std::vector<bool>& live) {
  const CompiledNetwork& net = network_;
  zeros_ = static_cast<std::uint32_t>(net.signal_count());
  ones_ = zeros_ + 1;
  scratch_ = zeros_ + 2;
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
  words_.assign(signals + 3, 0);
  words_[ones_] = ~std::uint64_t{0};
  dynamic_.clear();
  for (std::size_t s = 0; s < signals; ++s) {
    words_[s] = values[s] == 1 ? ~std::uint64_t{0} : 0;
    if (dynamic[s]) dynamic_.push_back(static_cast<std::uint32_t>(s));
  }
}

void ParallelEvaluator::AddGate(GateType type, const std::uint32_t* inputs, std::size_t input_count,
                                const std::uint32_t* outputs, std::size_t output_count) {
  if (output_count == 0) return;
  // and, or and xor fold pairwise; "not" (NAND) folds as and until its last
  // step.
  const GateType fold = type == GateType::kNot ? GateType::kAnd : type;
  if (input_count == 0) {
    // The value of a gate without inputs: and 1, the others 0.
    std::uint32_t constant = type == GateType::kAnd ? ones_ : zeros_;
    steps_.push_back({constant, constant, outputs[0], GateType::kAnd});
  } else if (input_count == 1) {
    // x op x is x for and and or (and ~x for NAND); xor needs x ^ 0.
    std::uint32_t other = type == GateType::kXor ? zeros_ : inputs[0];
    steps_.push_back({inputs[0], other, outputs[0], type});
  } else {
    std::uint32_t folded = inputs[0];
    for (std::size_t i = 1; i + 1 < input_count; ++i) {
      steps_.push_back({folded, inputs[i], scratch_, fold});
      folded = scratch_;
    }
    steps_.push_back({folded, inputs[input_count - 1], outputs[0], type});
  }
  for (std::size_t i = 1; i < output_count; ++i) {
    steps_.push_back({outputs[0], outputs[0], outputs[i], GateType::kAnd});
  }
}

bool ParallelEvaluator::Evaluate(const char* bytes) {
  const std::size_t n = network_.input_signals.size();
  const std::size_t stride = n + 1;
  // Checked before anything changes: the words of the last block must stay
  // intact for Commit(). "0" and "1" differ from 0x30 in bit 0 only.
  unsigned bad = 0;
  for (std::size_t lane = 0; lane < kBlockVectors; ++lane) {
    const unsigned char* vector = reinterpret_cast<const unsigned char*>(bytes + lane * stride);
    for (std::uint32_t position : checked_positions_) bad |= (vector[position] ^ 0x30u) & ~1u;
  }
  if (bad) return false;

  for (auto [position, signal, checked] : input_positions_) {
    std::uint64_t word = 0;
    const char* column = bytes + position;
    for (std::size_t lane = 0; lane < kBlockVectors; ++lane) {
      word |= static_cast<std::uint64_t>(column[lane * stride] & 1) << lane;
    }
    words_[signal] = word;
  }

  // Every rule is one of three folds of two words, possibly inverted;
  // computing all three and selecting with masks avoids a branch per step.
  struct Select {
    std::uint64_t all, any, parity, invert;
  };
  constexpr std::uint64_t kOnes = ~std::uint64_t{0};
  // Indexed by GateType, in the order of kGateTypeNames.
  static constexpr Select kSelect[] = {
      {kOnes, 0, 0, kOnes},  // not: NAND
      {0, kOnes, 0, 0},      // or
      {kOnes, 0, 0, 0},      // and
      {0, 0, kOnes, 0},      // xor
  };
  static_assert(std::size(kSelect) == kGateTypeCount);
  static_assert(GateTypeName(GateType::kNot) == "not" && GateTypeName(GateType::kOr) == "or" &&
                GateTypeName(GateType::kAnd) == "and" && GateTypeName(GateType::kXor) == "xor");
  std::uint64_t* words = words_.data();
  for (const Step& step : steps_) {
    const std::uint64_t a = words[step.a], b = words[step.b];
    const Select& select = kSelect[static_cast<int>(step.type)];
    words[step.out] =
        (((a & b) & select.all) | ((a | b) & select.any) | ((a ^ b) & select.parity)) ^
        select.invert;
  }
  FormatLines();
  return true;
}

void ParallelEvaluator::FormatLines() {
  const auto& outputs = network_.output_signals;
  const std::size_t length = LineLength();
  lines_.assign(kBlockVectors * length, '\n');
  for (std::size_t j = 0; j < outputs.size(); ++j) {
    std::uint64_t word = words_[outputs[j]];
    char* column = lines_.data() + j;
    for (std::size_t lane = 0; lane < kBlockVectors; ++lane) {
      column[lane * length] = static_cast<char>('0' + ((word >> lane) & 1));
    }
  }
}

void ParallelEvaluator::Commit(std::size_t lane, std::vector<std::int8_t>& values) const {
  for (std::uint32_t s : dynamic_) values[s] = Value(s, lane);
}

}  // namespace gatesim
