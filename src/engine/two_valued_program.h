// The program that evaluates the live gates of a block of vectors at once
// when every value that matters is 0 or 1: one value word per signal and
// lane group (`stride` words from signal to signal), every live gate once,
// in list order. ParallelEvaluator decides when a block may take it.
//
// A caller may rely on: Run() leaves in each live gate's outputs, lane by
// lane, what one literal pass gives from the words it finds, provided no
// gate reads a signal that a live gate after it drives (no stale read).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/block_conditions.h"
#include "engine/compiled_network.h"
#include "engine/gate_lowering.h"

namespace gatesim {

class TwoValuedProgram {
 public:
  // Word indices beyond the signals: the lowering's constants and scratch
  // word, and `discard`, a signal's worth of words that nothing reads.
  struct Words {
    LoweringWords lowering;
    std::uint32_t discard;
  };

  void Build(const CompiledNetwork& network, const Liveness& liveness, Words words,
             std::size_t stride);

  // `block_words` is 1, 2, 4 or 8, at most the stride given to Build().
  void Run(std::uint64_t* words, std::size_t block_words) const;

 private:
  // words[out] = rule(words[a], words[b]) and words[inverted] = ~words[out]
  // (where each signal's words start: built as signal indices, then
  // multiplied by the stride). Gates of more inputs fold through a scratch
  // word, gates of one or no input read a constant word, further outputs
  // copy the first. A "not" of the value a step just computed becomes that
  // step's `inverted` where nothing can tell the difference; elsewhere
  // `inverted` is the discard word.
  struct Step {
    std::uint32_t a, b, out, inverted;
    GateType type;
  };
  static constexpr std::uint32_t kNoStep = UINT32_MAX;
  void AddGate(GateType type, const std::uint32_t* inputs, std::size_t input_count,
               const std::uint32_t* outputs, std::size_t output_count);
  bool FoldsIntoItsInputsStep(const Liveness& liveness, GateType type, const std::uint32_t* inputs,
                              std::size_t input_count, const std::uint32_t* outputs,
                              std::size_t output_count,
                              const std::vector<std::uint32_t>& result_step);

  std::vector<Step> steps_;
  Words words_{};
};

}  // namespace gatesim
