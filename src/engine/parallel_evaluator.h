// Evaluates 64 vectors at once, one bit per vector in a machine word, where
// that provably gives the bytes and the final Signals of the sequential
// evaluation. Conditions (whole vectors are the caller's to find, in
// compiled_run.cc; everything else is checked here):
//
// 1. The block holds whole vectors only (n + 1 characters each; the last
//    vector of a file also when only its discarded character is missing),
//    64 of them or the fewer left at the end of the file (the caller fills
//    the unused lanes with copies), and every character that decides
//    an input's value is "0" or "1". A character decides nothing when a
//    later character of the vector sets the same name, or when a live gate
//    (below) drives the name and no gate reads the name before the first
//    such gate: every read then sees a gate's result, and a gate's result is
//    what stays.
// 2. Liveness, from the values at the start of the block: in list order, a
//    gate of a known type is live when each of its inputs is in InputNames,
//    or is driven by an earlier live gate, or holds a defined value. With
//    every vector fully defined, the live gates are exactly the gates that
//    are ready in every vector of the block, and the others never are.
// 3. No gate of a known type reads a signal that is not in InputNames and
//    that a live gate after it drives: every read sees a value of the same
//    vector (no stale read, no loop; a name in InputNames is set afresh by
//    each vector before the gates run). Signals neither in InputNames nor
//    driven by a live gate keep their value through the block.
// 4. Every output is in InputNames, driven by a live gate, or defined.
//
// Then each vector takes exactly one pass, its outputs depend on that vector
// alone, and the values after any vector of the block are bit `lane` of the
// words. Blocks or networks that fail a condition run on the sequential
// engine, which carries the state across exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/compiled_network.h"

namespace gatesim {

inline constexpr std::size_t kBlockVectors = 64;

class ParallelEvaluator {
 public:
  explicit ParallelEvaluator(const CompiledNetwork& network);

  // Checks conditions 2 to 4 against `values` and prepares the program of
  // live gates. Must be called again after `values` changed other than by
  // Commit().
  bool Prepare(const std::vector<std::int8_t>& values);

  // Decodes and evaluates the 64 vectors at `bytes` (n + 1 characters each).
  // Returns false, having changed nothing observable, when a value character
  // is not "0" or "1".
  bool Evaluate(const char* bytes);

  // The output lines of the block, one per vector, each of the same length.
  const std::string& Lines() const { return lines_; }
  std::size_t LineLength() const { return network_.output_signals.size() + 1; }

  // The value of signal `index` after vector `lane` of the block.
  std::int8_t Value(std::uint32_t index, std::size_t lane) const {
    return static_cast<std::int8_t>((words_[index] >> lane) & 1);
  }

  // Stores the values after vector `lane` into `values`.
  void Commit(std::size_t lane, std::vector<std::int8_t>& values) const;

 private:
  void FormatLines();
  void BuildProgram(const std::vector<bool>& live);
  void ResetWords(const std::vector<std::int8_t>& values, const std::vector<bool>& dynamic);

  // One step of the block program: words[out] = rule(words[a], words[b]).
  // Every live gate becomes one or more steps: gates of more inputs fold
  // through a scratch word, gates of one or no input read a constant word,
  // further outputs copy the first.
  struct Step {
    std::uint32_t a, b, out;
    GateType type;
  };
  void AddGate(GateType type, const std::uint32_t* inputs, std::size_t input_count,
               const std::uint32_t* outputs, std::size_t output_count);

  const CompiledNetwork& network_;
  // Per signal, then the words all zeros, all ones and the scratch word.
  std::vector<std::uint64_t> words_;
  std::uint32_t zeros_ = 0, ones_ = 0, scratch_ = 0;
  std::vector<Step> steps_;
  std::vector<std::uint32_t> dynamic_;  // signals that change within a block
  // The last position in the vector of each input name; `checked` when its
  // character must be "0" or "1" (no live gate drives the name).
  struct InputPosition {
    std::uint32_t position, signal;
    bool checked;
  };
  std::vector<InputPosition> input_positions_;
  std::vector<std::uint32_t> checked_positions_;
  std::string lines_;
};

}  // namespace gatesim
