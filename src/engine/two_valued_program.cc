#include "engine/two_valued_program.h"

#include "engine/lane_words.h"

namespace gatesim {

void TwoValuedProgram::Build(const CompiledNetwork& net, const Liveness& liveness, Words words,
                             std::size_t stride) {
  words_ = words;
  steps_.clear();
  // Per signal, the step that last stored a live gate's result into it.
  std::vector<std::uint32_t> result_step(net.signal_count(), kNoStep);
  const std::uint32_t* pins = net.pins.data();
  for (std::size_t g = 0; g < net.gate_count(); ++g) {
    if (!liveness.live[g]) continue;
    const std::uint32_t* inputs = pins + net.pin_begin[g];
    const std::uint32_t* outputs = pins + net.out_begin[g];
    const std::size_t input_count = net.out_begin[g] - net.pin_begin[g];
    const std::size_t output_count = net.pin_begin[g + 1] - net.out_begin[g];
    if (FoldsIntoItsInputsStep(liveness, net.gate_types[g], inputs, input_count, outputs,
                               output_count, result_step)) {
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
  const auto step_stride = static_cast<std::uint32_t>(stride);
  for (Step& step : steps_) {
    step.a *= step_stride, step.b *= step_stride, step.out *= step_stride,
        step.inverted *= step_stride;
  }
}

// A "not" of one input and one output stores, in the step that last stored
// its input, the inverse of that step's result, instead of a step of its
// own. Done only where nothing can tell: the input keeps that value up to
// the "not", and the output has only this driver and is no input name, so
// no gate reads it before this one (that would be a stale read, which rules
// blocks out).
bool TwoValuedProgram::FoldsIntoItsInputsStep(const Liveness& liveness, GateType type,
                                              const std::uint32_t* inputs, std::size_t input_count,
                                              const std::uint32_t* outputs,
                                              std::size_t output_count,
                                              const std::vector<std::uint32_t>& result_step) {
  if (type != GateType::kNot || input_count != 1 || output_count != 1) return false;
  const std::uint32_t in = inputs[0], out = outputs[0];
  if (in == out || result_step[in] == kNoStep || liveness.live_drivers[out] != 1 ||
      liveness.is_input[out]) {
    return false;
  }
  Step& step = steps_[result_step[in]];
  if (step.inverted != words_.discard) return false;
  step.inverted = out;
  return true;
}

void TwoValuedProgram::AddGate(GateType type, const std::uint32_t* inputs, std::size_t input_count,
                               const std::uint32_t* outputs, std::size_t output_count) {
  if (output_count == 0) return;
  LowerGate(type, inputs, input_count, outputs[0], words_.lowering,
            [&](std::uint32_t a, std::uint32_t b, std::uint32_t out, GateType rule, bool) {
              steps_.push_back({a, b, out, words_.discard, rule});
            });
  for (std::size_t i = 1; i < output_count; ++i) {
    steps_.push_back({outputs[0], outputs[0], outputs[i], words_.discard, GateType::kAnd});
  }
}

namespace {

template <std::size_t W, typename Step>
[[gnu::always_inline]] inline void RunSteps(const Step* steps, std::size_t count,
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
void TwoValuedProgram::Run(std::uint64_t* words, std::size_t block_words) const {
  const Step* steps = steps_.data();
  const std::size_t count = steps_.size();
  switch (block_words) {
    case 1:
      return RunSteps<1>(steps, count, words);
    case 2:
      return RunSteps<2>(steps, count, words);
    case 4:
      return RunSteps<4>(steps, count, words);
    default:
      return RunSteps<kMaxWords>(steps, count, words);
  }
}

}  // namespace gatesim
