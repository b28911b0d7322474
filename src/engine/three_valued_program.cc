#include "engine/three_valued_program.h"

#include "engine/lane_words.h"

namespace gatesim {

void ThreeValuedProgram::Build(const CompiledNetwork& net, const Liveness& liveness,
                               const std::vector<bool>& blank, Words words) {
  words_ = words;
  liveness_ = &liveness;
  blank_ = &blank;
  steps_.clear();
  stores_seen_.assign(net.signal_count(), 0);
  before_.assign(net.signal_count(), 0);
  const std::uint32_t* pins = net.pins.data();
  for (std::size_t g = 0; g < net.gate_count(); ++g) {
    if (!liveness.live[g]) continue;
    AddGate(net.gate_types[g], pins + net.pin_begin[g], net.out_begin[g] - net.pin_begin[g],
            pins + net.out_begin[g], net.pin_begin[g + 1] - net.out_begin[g]);
  }
  liveness_ = nullptr;
  blank_ = nullptr;
}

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
  const bool counts_new = !direct || !(*blank_)[outputs[0]];
  auto last_step = [&](std::uint32_t a, std::uint32_t b, GateType rule) {
    steps_.push_back({a, b, target, rule, target_store, counts_new});
  };
  if (input_count == 0) {
    const std::uint32_t constant = type == GateType::kAnd ? words_.ones : words_.zeros;
    last_step(constant, constant, GateType::kAnd);
  } else if (input_count == 1) {
    // x op x is x for and and or (and ~x for NAND); xor needs x ^ 0.
    last_step(inputs[0], type == GateType::kXor ? words_.zeros : inputs[0], type);
  } else {
    const GateType fold = type == GateType::kNot ? GateType::kAnd : type;
    std::uint32_t folded = inputs[0];
    for (std::size_t i = 1; i + 1 < input_count; ++i) {
      steps_.push_back({folded, inputs[i], words_.fold, fold, StoreKind::kScratch, true});
      folded = words_.fold;
    }
    last_step(folded, inputs[input_count - 1], type);
  }
  if (direct) return;
  for (std::size_t i = 0; i < output_count; ++i) {
    steps_.push_back({words_.result, words_.result, outputs[i], GateType::kAnd,
                      StoreInto(outputs[i]), !(*blank_)[outputs[i]]});
  }
}

namespace {

LaneValues LastLane(std::uint64_t value, std::uint64_t defined) {
  return {value >> 63, defined >> 63};
}

}  // namespace

// Stores a step's result into its target; returns the lanes where that
// turned an undefined signal defined.
std::uint64_t ThreeValuedProgram::Store(const Step& step, std::uint64_t ready, std::uint64_t result,
                                        std::uint64_t& value, std::uint64_t& is_defined) const {
  std::uint64_t fired = ready, stored = result;
  LaneValues before{};
  switch (step.store) {
    case StoreKind::kScratch:
      value = result;
      is_defined = ready;
      return 0;
    case StoreKind::kInput: {
      const std::uint64_t defined_new = ready & ~is_defined;
      value = (result & ready) | (value & ~ready);
      is_defined |= ready;
      return defined_new;
    }
    case StoreKind::kFirst:
      before = LastLane(value, is_defined);
      before_[step.out] = static_cast<std::uint8_t>(before.value | before.defined << 1);
      value = result;
      is_defined = ready;
      return 0;
    case StoreKind::kNext:
      value = (result & ready) | (value & ~ready);
      is_defined |= ready;
      return 0;
    case StoreKind::kLast:
      // `value` and `is_defined` hold the lanes of the earlier drivers.
      stored = (result & ready) | (value & ~ready);
      fired |= is_defined;
      before = {before_[step.out] & 1u, static_cast<std::uint64_t>(before_[step.out] >> 1)};
      break;
    case StoreKind::kOnly:
      before = LastLane(value, is_defined);
      break;
  }
  const LaneValues filled = FillForward(fired, stored, before);
  value = filled.value;
  is_defined = filled.defined;
  // Progress in the first lane that stores, when the signal was undefined.
  return step.counts_new && !before.defined ? fired & (0 - fired) : 0;
}

std::uint64_t ThreeValuedProgram::Run(std::uint64_t* values, std::uint64_t* defined) const {
  std::uint64_t defined_new = 0;
  for (const Step& step : steps_) {
    const std::uint64_t ready = defined[step.a] & defined[step.b];
    const std::uint64_t result = ApplyWordRule(step.type, values[step.a], values[step.b]);
    defined_new |= Store(step, ready, result, values[step.out], defined[step.out]);
  }
  return defined_new;
}

}  // namespace gatesim
