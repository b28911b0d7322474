// Evaluates a block of vectors at once, one bit per vector in machine words
// (64 vectors per word, up to MaxWords() words: 512 vectors, fewer for a
// network too large for the processor's cache at that width), where that
// provably gives the bytes, the pass counts and the final Signals of the
// sequential evaluation. Whole vectors are the caller's to find (in
// compiled_run.cc); everything else is checked here.
//
// The block: 64, 128, 256 or 512 whole vectors (n + 1 characters each; the
// last vector of a file also when only its discarded character is missing),
// or fewer than 64 left at the end of the file (the caller fills the unused
// lanes with copies). Lanes never influence earlier lanes, so the width
// changes nothing but the speed.
//
// From the values at the start of a block (block_conditions.h):
// - Live gates: in list order, a gate of a known type is live when each of
//   its inputs is in InputNames, is driven by an earlier live gate, or holds
//   a defined value. The other gates never run during the block.
// - No stale read: no gate of a known type reads a signal that is not in
//   InputNames and that a live gate after it drives. Otherwise every block
//   runs one vector at a time.
//
// Then one of two programs takes the block:
//
// Two-valued (a value word per signal): when every output is in InputNames,
// driven by a live gate, or defined, and every character that decides an
// input's value is "0" or "1". A character decides nothing when a later
// character of the vector sets the same name, or when a live gate drives the
// name and no gate reads the name before the first such gate. Every live
// gate then runs in every vector, each vector takes exactly one pass, and a
// name in InputNames read before its live driver is read as the vector set
// it.
//
// Three-valued (a value and a definedness word per signal), for every other
// block, when no live gate reads a name in InputNames that a live gate
// after it drives. The program reproduces the first pass lane by lane: a
// gate runs in the lanes where its inputs are defined and elsewhere leaves
// its outputs as they were (for an input name the vector's value, for any
// other signal the value after the previous vector, filled forward across
// the lanes). Every live driver of a signal comes before its readers, so a
// second pass computes exactly what the first did and defines nothing new:
// a vector takes two passes when an output is still undefined after the
// first and the first turned some undefined signal defined, else one, and
// its values are those after the first pass.
//
// Blocks that neither program takes, and networks with a stale read, run
// on the sequential engine, which carries the state across exactly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/block_conditions.h"
#include "engine/column_decoder.h"
#include "engine/compiled_network.h"
#include "engine/lane_words.h"
#include "engine/three_valued_program.h"
#include "engine/two_valued_program.h"

namespace gatesim {

inline constexpr std::size_t kBlockVectors = 64;  // per word
inline constexpr std::size_t kMaxBlockVectors = kBlockVectors * kMaxWords;

// The words per signal, and so the widest block, for a network of
// `signals`: kMaxWords, or half of it when that lets the value array fit in
// the processor's second-level cache (every block stores into every signal
// it changes).
std::size_t WordsPerSignal(std::size_t signals);

class ParallelEvaluator {
 public:
  // `max_words`: the widest block in words (1, 2, 4 or 8), or 0 for
  // WordsPerSignal().
  explicit ParallelEvaluator(const CompiledNetwork& network, std::size_t max_words = 0);

  // Checks the conditions against `values` and prepares the programs.
  // Returns false when no block can be taken. Must be called again after
  // `values` changed other than by Commit().
  bool Prepare(const std::vector<std::int8_t>& values);

  // Decodes and evaluates the 64 * `words` vectors at `bytes` (n + 1
  // characters each); `words` is 1, 2, 4 or 8. Returns how many it
  // evaluated, or 0, having changed nothing observable, when neither program
  // may take the block or `words` is more than MaxWords().
  std::size_t Evaluate(const char* bytes, std::size_t words = 1);

  // The widest block this network is evaluated in (WordsPerSignal()).
  std::size_t MaxWords() const { return stride_; }

  // Whether the last block took the three-valued program.
  bool ThreeValued() const { return three_valued_; }

  // The output line of vector `lane` of the last block, "\n" included.
  std::string_view Line(std::size_t lane) const;

  // The lines of the last block's first `count` vectors, back to back, when
  // every line of the block has the same length; empty otherwise.
  std::string_view EqualLines(std::size_t count) const;

  // The passes the literal evaluation runs for vector `lane`.
  std::uint64_t Passes(std::size_t lane) const {
    return 1 + ((second_pass_[lane / 64] >> (lane % 64)) & 1);
  }

  // The value of signal `index` after vector `lane` of the block.
  std::int8_t Value(std::uint32_t index, std::size_t lane) const;

  // Stores the values after vector `lane` into `values`.
  void Commit(std::size_t lane, std::vector<std::int8_t>& values) const;

 private:
  bool CheckedDefined(std::size_t words) const;
  void EvaluateTwoValued();
  void EvaluateThreeValued(std::size_t before_word);
  void SetInputWords(bool with_definedness);
  void FormatColumns();
  void FormatLanes();
  void ResetWords(const std::vector<std::int8_t>& values, const std::vector<bool>& dynamic);

  const CompiledNetwork& network_;
  // Per signal stride_ value words, then the same for all zeros, all ones,
  // two scratch signals and discard_; from defined_at_ on the definedness
  // words in the same order.
  std::size_t stride_ = kMaxWords;
  std::vector<std::uint64_t> words_;
  std::size_t defined_at_ = 0;
  ThreeValuedProgram::Words extra_{};
  std::uint32_t discard_ = 0;  // a signal's worth of words that nothing reads
  TwoValuedProgram two_valued_program_;
  ThreeValuedProgram three_valued_program_;
  Liveness liveness_;
  std::vector<bool> blank_;  // per signal: a name not yet entered at Prepare()
  bool two_valued_ok_ = false, three_valued_ok_ = false, three_valued_built_ = false;
  // After a two-valued block the definedness words of changing signals are
  // not kept up to date: every such signal is defined in every lane.
  bool defined_stale_ = false;
  bool three_valued_ = false;
  std::size_t words_used_ = 1;  // of the last block
  std::uint64_t second_pass_[kMaxWords] = {};
  std::vector<std::uint32_t> dynamic_;  // signals that change within a block
  // The last position in the vector of each input name; `checked` when its
  // character must be "0" or "1" for the two-valued program.
  struct InputPosition {
    std::uint32_t position, signal;
    bool checked;
  };
  std::vector<InputPosition> input_positions_;
  std::vector<std::uint32_t> checked_positions_;
  DecodedColumns columns_;  // the characters of the block being evaluated
  std::string lines_;
  // Where each line starts when lines differ in length (some output -1);
  // empty when every line has one length (outputs + 1 characters).
  std::vector<std::uint32_t> line_starts_;
};

}  // namespace gatesim
