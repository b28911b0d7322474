// The program that evaluates the first pass of a block of vectors at once
// with undefined values: per signal `words` words of values and as many of
// definedness in two arrays, one bit per vector (`stride` words from signal to signal). A gate
// runs in the lanes where all its inputs are defined; in the others each output keeps what it held.
// For an input name that is the vector's value (or an earlier gate's of the same vector); for any
// other signal it is the value after the previous vector, which the last live driver of the signal
// fills forward across the lanes (readers come after it: ParallelEvaluator rejects stale reads).
//
// Run() reports the lanes in which some signal went from undefined to
// defined, which together with the outputs' definedness decides whether the
// literal evaluation would run a second pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/block_conditions.h"
#include "engine/compiled_network.h"

namespace gatesim {

class ThreeValuedProgram {
 public:
  // Word indices: each signal's own, and the constant words all zeros and
  // all ones, and two scratch words, all beyond the signals.
  struct Words {
    std::uint32_t zeros, ones, fold, result;
  };

  // `blank`: per signal, whether it starts as a name not yet entered (it
  // then counts as neither defined nor newly defined).
  void Build(const CompiledNetwork& network, const Liveness& liveness,
             const std::vector<bool>& blank, Words words);

  // `words` is 1, 2, 4 or 8, at most `stride`; `before_word` the word that holds the
  // lane of the previous block's last vector; `before_defined` says that
  // every signal the program stores into was defined there, whatever its
  // definedness word says. Ors the lanes where some
  // signal went from undefined to defined into `defined_new` (`words` words).
  void Run(std::uint64_t* values, std::uint64_t* defined, std::size_t stride, std::size_t words,
           std::size_t before_word, bool before_defined, std::uint64_t* defined_new) const;

 private:
  enum class StoreKind : std::uint8_t {
    kScratch,  // a fold's or a gate's result, defined where the inputs are
    kInput,    // into an input name
    kOnly,     // into the signal of one live driver, then filled forward
    kFirst,    // the first of several live drivers: start the lanes it stores
    kNext,     // a further driver
    kLast,     // the last driver, then filled forward
  };
  struct Step {
    std::uint32_t a, b, out;
    GateType type;
    StoreKind store;
    bool counts_new;  // a store into undefined counts as progress
  };
  void AddGate(GateType type, const std::uint32_t* inputs, std::size_t input_count,
               const std::uint32_t* outputs, std::size_t output_count);
  StoreKind StoreInto(std::uint32_t signal);
  template <std::size_t W>
  void RunWords(std::uint64_t* values, std::uint64_t* defined, std::size_t stride,
                std::size_t before_word, bool before_defined, std::uint64_t* defined_new) const;
  template <std::size_t W>
  void Store(const Step& step, const std::uint64_t* ready, const std::uint64_t* result,
             std::uint64_t* value, std::uint64_t* is_defined, std::size_t before_word,
             bool before_defined, std::uint64_t* defined_new) const;

  std::vector<Step> steps_;
  Words words_{};
  const Liveness* liveness_ = nullptr;
  const std::vector<bool>* blank_ = nullptr;
  std::vector<std::uint32_t> stores_seen_;  // per signal, while building
  // Per signal with several live drivers: its value and definedness before
  // lane 0 (bits 0 and 1), kept while the drivers collect their lanes.
  mutable std::vector<std::uint8_t> before_;
};

}  // namespace gatesim
