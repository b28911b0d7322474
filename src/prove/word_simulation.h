// A network of the proof's kind simulated on many rows at once, 64 rows a
// word: each signal undefined in every row or a word per 64 rows. Used to
// weigh where a difference comes from: what the outputs become when one
// gate's result is replaced, computed over the gates that result reaches.
//
// A caller may rely on: the values are those EvaluateStatically() defines
// (network_model.h) for the rows given; Replaced() leaves the simulation
// as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/compiled_network.h"

namespace gatesim::prove {

class WordSimulation {
 public:
  // `rows[w][i]`: word w of the values of input `i` (by the index `inputs`
  // gives each primary input name).
  WordSimulation(const CompiledNetwork& network,
                 const std::unordered_map<std::string_view, std::uint32_t>& inputs,
                 const std::vector<std::vector<std::uint64_t>>& rows);

  std::size_t words() const { return words_; }
  bool Defined(std::uint32_t signal) const { return defined_[signal]; }
  const std::uint64_t* Values(std::uint32_t signal) const { return &values_[signal * words_]; }
  // Gate g's result (its first output's values), or nullptr when not ready.
  const std::uint64_t* Result(std::uint32_t gate) const;

  // Replaces gate g's result with `result` (words() words), lets `look`
  // read the changed values (through the same Values()), then undoes it.
  void Replaced(std::uint32_t gate, const std::vector<std::uint64_t>& result,
                const std::function<void(const WordSimulation&)>& look);

 private:
  bool Ready(std::uint32_t gate) const;
  void Evaluate(std::uint32_t gate, std::uint64_t* out) const;
  void Store(std::uint32_t gate, const std::uint64_t* result, std::vector<std::uint32_t>* queue);

  const CompiledNetwork& network_;
  std::size_t words_;
  std::vector<bool> defined_;
  std::vector<std::uint64_t> values_;                // [signal * words_ + w]
  std::vector<std::vector<std::uint32_t>> readers_;  // per signal: gates that read it
  std::vector<std::pair<std::uint32_t, std::uint64_t>> undo_;
  std::vector<std::uint64_t> queued_;  // a bit per gate
};

}  // namespace gatesim::prove
