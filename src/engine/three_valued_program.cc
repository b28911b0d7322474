/*
 * Turns the live gates into a flat list of two-operand steps, then replays that list over 64
 * vectors per word with a definedness bit beside each value bit. Build() classes each store by its
 * place among the signal's live drivers, and Run() goes by that class to overwrite, merge or fill
 * lanes. Steps run in list order because a later driver merges with the lanes the earlier ones
 * left. Run() is const yet writes before_, so calls on one object must not overlap.
 */
#include "engine/three_valued_program.h"

#include "engine/gate_lowering.h"
#include "engine/lane_words.h"

namespace gatesim {

void ThreeValuedProgram::Build(const CompiledNetwork& net, const Liveness& liveness,
                               const std::vector<bool>& blank, Words words) {
  words_ = words;
  liveness_ = &liveness;
  blank_ = &blank;
  steps_.clear();
  // Starts from zero on each Build(), since StoreInto() finds a driver's place by counting up from
  // here.
  stores_seen_.assign(net.signal_count(), 0);
  before_.assign(net.signal_count(), 0);
  const std::uint32_t* pins = net.pins.data();
  for (std::size_t g = 0; g < net.gate_count(); ++g) {
    if (!liveness.live[g]) continue;
    AddGate(net.gate_types[g], pins + net.pin_begin[g], net.out_begin[g] - net.pin_begin[g],
            pins + net.out_begin[g], net.pin_begin[g + 1] - net.out_begin[g]);
  }
  // Both pointers are borrowed from the caller and used only while building, so Run() does not
  // depend on their lifetime.
  liveness_ = nullptr;
  blank_ = nullptr;
}

// Counts as it classifies, so it must be called exactly once per store, in the order the steps
// will run. With three live drivers the calls give kFirst, kNext, kLast; with two, kFirst and
// kLast.
ThreeValuedProgram::StoreKind ThreeValuedProgram::StoreInto(std::uint32_t signal) {
  if (liveness_->is_input[signal]) return StoreKind::kInput;
  const std::uint32_t drivers = liveness_->live_drivers[signal];
  const std::uint32_t seen = ++stores_seen_[signal];
  if (drivers == 1) return StoreKind::kOnly;
  if (seen == 1) return StoreKind::kFirst;
  return seen == drivers ? StoreKind::kLast : StoreKind::kNext;
}

void ThreeValuedProgram::AddGate(GateType type, const std::uint32_t* inputs,
                                 std::size_t input_count, const std::uint32_t* outputs,
                                 std::size_t output_count) {
  if (output_count == 0) return;
  // With one output the gate's last step stores into it; with more it
  // leaves its result in a scratch word that each output then takes.
  const bool direct = output_count == 1;
  const std::uint32_t target = direct ? outputs[0] : words_.result;
  const StoreKind target_store = direct ? StoreInto(outputs[0]) : StoreKind::kScratch;
  // Read only where a store can make a signal newly defined, so its value for a scratch target has
  // no effect.
  const bool counts_new = !direct || !(*blank_)[outputs[0]];
  LowerGate(type, inputs, input_count, target, {words_.zeros, words_.ones, words_.fold},
            [&](std::uint32_t a, std::uint32_t b, std::uint32_t out, GateType rule, bool last) {
              // Only the last step touches the real target. Earlier ones leave partial results
              // whose definedness is the AND of their operands, so one undefined input keeps the
              // whole gate from being ready in that lane.
              if (last) {
                steps_.push_back({a, b, out, rule, target_store, counts_new});
              } else {
                steps_.push_back({a, b, out, rule, StoreKind::kScratch, true});
              }
            });
  if (direct) return;
  // ANDing the result word with itself copies both value and definedness, and gives each output
  // its own store class.
  for (std::size_t i = 0; i < output_count; ++i) {
    steps_.push_back({words_.result, words_.result, outputs[i], GateType::kAnd,
                      StoreInto(outputs[i]), !(*blank_)[outputs[i]]});
  }
}

namespace {

// The last driver's lanes of a signal other than an input name filled
// forward from `before` across the words; progress in the first lane that
// stores, when the signal was undefined before it.
template <std::size_t W>
[[gnu::always_inline]] inline void FillWords(const std::uint64_t* fired,
                                             const std::uint64_t* stored, LaneValues before,
                                             bool counts_new, std::uint64_t* value,
                                             std::uint64_t* is_defined,
                                             std::uint64_t* defined_new) {
  // A filled signal stays defined, so it can become newly defined in one lane at most: the lowest
  // set bit of the first non-zero word. For fired = 0b1100, fired & (0 - fired) is 0b0100.
  if (counts_new && !before.defined) {
    for (std::size_t w = 0; w < W; ++w) {
      if (!fired[w]) continue;
      defined_new[w] |= fired[w] & (0 - fired[w]);
      break;
    }
  }
  for (std::size_t w = 0; w < W; ++w) {
    const LaneValues filled = FillForward(fired[w], stored[w], before);
    value[w] = filled.value;
    is_defined[w] = filled.defined;
    // Carries the word's last lane into lane 0 of the next word.
    before = LastLane(filled.value, filled.defined);
  }
}

}  // namespace

// Stores a step's result into its target, ors the lanes where that turned
// an undefined signal defined into `defined_new`.
template <std::size_t W>
[[gnu::always_inline]] inline void ThreeValuedProgram::Store(
    const Step& step, const std::uint64_t* ready, const std::uint64_t* result, std::uint64_t* value,
    std::uint64_t* is_defined, std::size_t before_word, bool before_defined,
    std::uint64_t* defined_new) const {
  std::uint64_t fired[W] = {}, stored[W] = {};
  LaneValues before{};
  switch (step.store) {
    case StoreKind::kScratch:
      for (std::size_t w = 0; w < W; ++w) value[w] = result[w], is_defined[w] = ready[w];
      return;
    case StoreKind::kInput:
      // Each lane is its own vector here, so nothing is filled across lanes. The new lanes must be
      // taken before is_defined grows: ready 0b0110 over defined 0b0011 reports 0b0100 and leaves
      // 0b0111.
      for (std::size_t w = 0; w < W; ++w) {
        defined_new[w] |= ready[w] & ~is_defined[w];
        value[w] = (result[w] & ready[w]) | (value[w] & ~ready[w]);
        is_defined[w] |= ready[w];
      }
      return;
    case StoreKind::kFirst:
      // Must be read before the loop below, which may overwrite the word at before_word. The
      // subtraction turns a true before_defined into all ones.
      before = LastLane(value[before_word], is_defined[before_word] | (0 - before_defined));
      // Packed as value in bit 0 and definedness in bit 1, so a defined 1 is kept as 3; kLast
      // unpacks it.
      before_[step.out] = static_cast<std::uint8_t>(before.value | before.defined << 1);
      for (std::size_t w = 0; w < W; ++w) value[w] = result[w], is_defined[w] = ready[w];
      return;
    case StoreKind::kNext:
    case StoreKind::kLast:
      // `value` and `is_defined` hold the lanes of the earlier drivers.
      for (std::size_t w = 0; w < W; ++w) {
        // The later driver wins where it is ready, and the earlier lanes survive elsewhere: value
        // 0b01 with result 0b10 and ready 0b10 gives 0b11.
        stored[w] = (result[w] & ready[w]) | (value[w] & ~ready[w]);
        fired[w] = ready[w] | is_defined[w];
      }
      if (step.store == StoreKind::kNext) {
        for (std::size_t w = 0; w < W; ++w) value[w] = stored[w], is_defined[w] = fired[w];
        return;
      }
      // The signal's own words now hold this block's lanes, so the state before lane 0 comes from
      // what kFirst saved.
      before = {before_[step.out] & 1u, static_cast<std::uint64_t>(before_[step.out] >> 1)};
      break;
    case StoreKind::kOnly:
      before = LastLane(value[before_word], is_defined[before_word] | (0 - before_defined));
      for (std::size_t w = 0; w < W; ++w) stored[w] = result[w], fired[w] = ready[w];
      break;
  }
  FillWords<W>(fired, stored, before, step.counts_new, value, is_defined, defined_new);
}

template <std::size_t W>
[[gnu::always_inline]] inline void ThreeValuedProgram::RunWords(
    std::uint64_t* values, std::uint64_t* defined, std::size_t stride, std::size_t before_word,
    bool before_defined, std::uint64_t* defined_new) const {
  for (const Step& step : steps_) {
    const std::size_t a = step.a * stride, b = step.b * stride;
    const std::size_t out = step.out * stride;
    const RuleMasks& m = MasksOf(step.type);
    Lanes<W> va, vb, da, db, result;
    LoadLanes<W>(va, values + a);
    LoadLanes<W>(vb, values + b);
    LoadLanes<W>(da, defined + a);
    LoadLanes<W>(db, defined + b);
    // Constant words are treated like other operands: a step reading one runs only in lanes where
    // its definedness bits are set.
    const Lanes<W> ready = da & db;
    ApplyLanes<W>(result, m, va, vb);
    if (step.store == StoreKind::kScratch) {
      StoreLanes<W>(values + out, result);
      StoreLanes<W>(defined + out, ready);
      continue;
    }
    // With every lane ready, the only lane that can be newly defined is lane 0, hence the single
    // bit in defined_new[0]. The old definedness is read before the stores replace it.
    if (step.store == StoreKind::kOnly && AllLanes<W>(ready)) {
      // Most gates in most blocks: nothing held, nothing to fill.
      const bool was_defined = before_defined || (defined[out + before_word] >> 63);
      if (step.counts_new && !was_defined) defined_new[0] |= 1;
      StoreLanes<W>(values + out, result);
      StoreLanes<W>(defined + out, ready);
      continue;
    }
    std::uint64_t ready_words[W], result_words[W];
    StoreLanes<W>(ready_words, ready);
    StoreLanes<W>(result_words, result);
    Store<W>(step, ready_words, result_words, values + out, defined + out, before_word,
             before_defined, defined_new);
  }
}

// Compiled for each instruction set, each block width.
GATESIM_TARGET_CLONES
void ThreeValuedProgram::Run(std::uint64_t* values, std::uint64_t* defined, std::size_t stride,
                             std::size_t words, std::size_t before_word, bool before_defined,
                             std::uint64_t* defined_new) const {
  // Makes the block width a compile-time constant for the loops. Any count other than 1, 2 or 4
  // runs at kMaxWords, so the arrays must have room for that many words per signal.
  switch (words) {
    case 1:
      return RunWords<1>(values, defined, stride, before_word, before_defined, defined_new);
    case 2:
      return RunWords<2>(values, defined, stride, before_word, before_defined, defined_new);
    case 4:
      return RunWords<4>(values, defined, stride, before_word, before_defined, defined_new);
    default:
      return RunWords<kMaxWords>(values, defined, stride, before_word, before_defined, defined_new);
  }
}

}  // namespace gatesim
