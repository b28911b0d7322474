/*
 * Evaluates a block of vectors at once by giving each signal a 64-bit word in which bit k is its
 * value in vector k. Prepare turns the current signal values into a reduced gate program or
 * declines; Evaluate reads the input bytes, runs that program and fills lines_; Commit copies one
 * lane back into the caller's values. Prepare has to succeed before Evaluate, because it builds
 * words_ and the gate arrays, and Commit reads the words the last Evaluate left.
 */
#include "simulation/parallel_block.h"

namespace gatesim {

ParallelEvaluator::ParallelEvaluator(const CompiledNetwork& network) : network_(network) {
  // A name standing twice in InputNames keeps the value of its last
  // character.
  std::vector<bool> seen(network.signal_count());
  const auto& inputs = network.input_signals;
  // Walking from the back meets the last place of a signal first: inputs a, b, a keep position 2
  // for a and 1 for b, and position 0 is skipped.
  for (std::size_t p = inputs.size(); p-- > 0;) {
    if (seen[inputs[p]]) continue;
    seen[inputs[p]] = true;
    input_positions_.emplace_back(static_cast<std::uint32_t>(p), inputs[p]);
  }
}

bool ParallelEvaluator::Prepare(const std::vector<std::int8_t>& values) {
  const CompiledNetwork& net = network_;
  const std::size_t gates = net.gate_count();
  std::vector<bool> defined(net.signal_count()), dynamic(net.signal_count());
  for (std::size_t s = 0; s < defined.size(); ++s) defined[s] = values[s] != kUndefined;
  // Inputs count as defined even while their value is -1, since Evaluate accepts only blocks whose
  // input characters are all 0 or 1.
  for (std::uint32_t s : net.input_signals) defined[s] = dynamic[s] = true;

  constexpr std::uint32_t kNone = UINT32_MAX;
  std::vector<std::uint32_t> last_live_driver(net.signal_count(), kNone);
  std::vector<bool> live(gates);
  for (std::size_t g = 0; g < gates; ++g) {
    // A gate is live when all its inputs are defined by the time its place in the list is reached;
    // the others are left out of the program.
    bool ready = true;
    for (std::uint32_t p = net.pin_begin[g]; p < net.out_begin[g]; ++p) {
      if (!defined[net.pins[p]]) ready = false;
    }
    if (!ready) continue;
    live[g] = true;
    for (std::uint32_t p = net.out_begin[g]; p < net.pin_begin[g + 1]; ++p) {
      defined[net.pins[p]] = dynamic[net.pins[p]] = true;
      last_live_driver[net.pins[p]] = static_cast<std::uint32_t>(g);
    }
  }
  for (std::size_t g = 0; g < gates; ++g) {
    for (std::uint32_t p = net.pin_begin[g]; p < net.out_begin[g]; ++p) {
      std::uint32_t driver = last_live_driver[net.pins[p]];
      if (driver != kNone && driver > g) return false;
    }
  }
  // An undefined output prints as "-1", two characters, while FormatLines has one column per
  // output.
  for (std::uint32_t s : net.output_signals) {
    if (!defined[s]) return false;
  }

  types_.clear();
  pin_begin_.clear();
  out_begin_.clear();
  pins_.clear();
  for (std::size_t g = 0; g < gates; ++g) {
    if (!live[g]) continue;
    types_.push_back(net.gate_types[g]);
    // A gate's inputs are stored first, then its outputs: a first gate with 2 inputs and 1 output
    // begins at 0, has its outputs from 2, and the next gate begins at 3.
    pin_begin_.push_back(static_cast<std::uint32_t>(pins_.size()));
    pins_.insert(pins_.end(), net.pins.begin() + net.pin_begin[g],
                 net.pins.begin() + net.out_begin[g]);
    out_begin_.push_back(static_cast<std::uint32_t>(pins_.size()));
    pins_.insert(pins_.end(), net.pins.begin() + net.out_begin[g],
                 net.pins.begin() + net.pin_begin[g + 1]);
  }
  // The closing entry gives the last gate an end for its outputs, read as pin_begin_[g + 1].
  pin_begin_.push_back(static_cast<std::uint32_t>(pins_.size()));

  // Signals that do not change within a block hold their value in every lane.
  words_.resize(net.signal_count());
  dynamic_.clear();
  for (std::size_t s = 0; s < words_.size(); ++s) {
    // An undefined signal gets 0 as well, but no live gate and no output reads it.
    words_[s] = values[s] == 1 ? ~std::uint64_t{0} : 0;
    if (dynamic[s]) dynamic_.push_back(static_cast<std::uint32_t>(s));
  }
  return true;
}

bool ParallelEvaluator::Evaluate(const char* bytes) {
  const std::size_t n = network_.input_signals.size();
  const std::size_t stride = n + 1;
  // "0" and "1" differ from 0x30 in bit 0 only.
  unsigned bad = 0;
  for (std::size_t lane = 0; lane < kBlockVectors; ++lane) {
    const unsigned char* vector = reinterpret_cast<const unsigned char*>(bytes + lane * stride);
    for (std::size_t i = 0; i < n; ++i) bad |= (vector[i] ^ 0x30u) & ~1u;
  }
  // '2' (0x32) leaves bit 1 set and so rejects the block; the discarded characters are not looked
  // at. Nothing has been written yet, so words_ and lines_ stay as they were.
  if (bad) return false;

  for (auto [position, signal] : input_positions_) {
    std::uint64_t word = 0;
    const char* column = bytes + position;
    for (std::size_t lane = 0; lane < kBlockVectors; ++lane) {
      // With 2 inputs the stride is 3, so input 1 of lane 5 is byte 16 and lands in bit 5.
      word |= static_cast<std::uint64_t>(column[lane * stride] & 1) << lane;
    }
    words_[signal] = word;
  }

  // Every rule is one of three folds, possibly inverted; computing all three
  // and selecting with masks avoids a branch per gate on its type.
  struct Select {
    std::uint64_t all, any, parity, invert;
  };
  constexpr std::uint64_t kOnes = ~std::uint64_t{0};
  static_assert(static_cast<int>(GateType::kNot) == 0 && static_cast<int>(GateType::kXor) == 3);
  static constexpr Select kSelect[] = {
      {kOnes, 0, 0, kOnes},  // not: NAND
      {0, kOnes, 0, 0},      // or
      {kOnes, 0, 0, 0},      // and
      {0, 0, kOnes, 0},      // xor
  };
  std::uint64_t* words = words_.data();
  const std::uint32_t* pins = pins_.data();
  const std::size_t gates = types_.size();
  for (std::size_t g = 0; g < gates; ++g) {
    // These starts are neutral for their folds, so a gate without inputs gives StartValue in every
    // lane: ones for AND, 0 for the rest (NAND inverts its ones).
    std::uint64_t all = kOnes, any = 0, parity = 0;
    const std::uint32_t out = out_begin_[g];
    for (std::uint32_t p = pin_begin_[g]; p < out; ++p) {
      std::uint64_t word = words[pins[p]];
      all &= word;
      any |= word;
      parity ^= word;
    }
    const Select& select = kSelect[static_cast<int>(types_[g])];
    // For inputs 1100 and 1010 in the low four lanes, `all` is 1000, and kNot inverts it to 0111.
    std::uint64_t result =
        ((all & select.all) | (any & select.any) | (parity & select.parity)) ^ select.invert;
    for (std::uint32_t q = out, end = pin_begin_[g + 1]; q < end; ++q) words[pins[q]] = result;
  }
  FormatLines();
  return true;
}

void ParallelEvaluator::FormatLines() {
  const auto& outputs = network_.output_signals;
  const std::size_t length = LineLength();
  // The columns overwrite only the output places, which leaves the '\n' at the end of each line.
  lines_.assign(kBlockVectors * length, '\n');
  for (std::size_t j = 0; j < outputs.size(); ++j) {
    std::uint64_t word = words_[outputs[j]];
    char* column = lines_.data() + j;
    for (std::size_t lane = 0; lane < kBlockVectors; ++lane) {
      column[lane * length] = static_cast<char>('0' + ((word >> lane) & 1));
    }
  }
}

// Only inputs and signals driven by live gates are copied; the rest did not change during the
// block.
void ParallelEvaluator::Commit(std::size_t lane, std::vector<std::int8_t>& values) const {
  for (std::uint32_t s : dynamic_) values[s] = Value(s, lane);
}

}  // namespace gatesim
