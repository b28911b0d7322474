// SAT sweeping: the graph of both networks rebuilt node by node from the
// inputs up, each new node first simulated on random rows and on every
// counterexample found so far, and merged into an older node whose values
// match when the solver shows the two equal in every row. Equal outputs
// then usually meet in one node; what is left for the solver at the
// outputs is small.
//
// A caller may rely on:
// - Map() gives, for a literal of the original graph, a literal of the
//   swept graph equal to it in every row (merges are proved, never
//   guessed);
// - Differ() answers for two swept literals: kUnsatisfiable when they are
//   equal in every row, kSatisfiable with a row where they differ (one
//   value per input index), kUnknown past the conflict limit or a stop;
// - the rows simulated (random, then counterexamples) are kept and can be
//   read back per input as words of 64 rows.
#pragma once

#include <csignal>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "prove/and_graph.h"
#include "prove/sat_solver.h"

namespace gatesim::prove {

class Sweeper {
 public:
  // `graph`'s inputs have indices 0 .. input_count - 1.
  Sweeper(const AndGraph& graph, std::uint32_t input_count, SatSolver& solver, std::uint64_t seed);

  // Sweeps every node; each merge may take `conflict_limit` conflicts.
  // Ends early (returning false) when `stop` is set.
  bool Sweep(std::int64_t conflict_limit, const volatile std::sig_atomic_t* stop);

  Literal Map(Literal original) const { return map_[NodeOf(original)] ^ (original & 1U); }
  AndGraph& swept() { return swept_; }
  SatSolver& solver() { return solver_; }
  Literal InputLiteral(std::uint32_t index) const { return LiteralOf(input_node_[index]); }
  SatResult Differ(Literal a, Literal b, std::int64_t conflict_limit, std::vector<bool>* row);
  // A simulated row where two swept literals of the sweep differ, if any.
  bool SimulatedDifference(Literal a, Literal b, std::vector<bool>& row) const;
  // The solver's literal for a swept literal (encoded on first use).
  int Encode(Literal a);
  // The simulated rows: words[w][input index], 64 rows a word.
  const std::vector<std::vector<std::uint64_t>>& input_words() const { return input_words_; }
  std::uint64_t merges() const { return merges_; }

 private:
  static constexpr int kRandomWords = 16;
  static constexpr int kTriesPerNode = 16;

  std::uint64_t Word(const std::vector<std::uint64_t>& values, Literal a) const {
    return values[NodeOf(a)] ^ (IsComplement(a) ? ~0ULL : 0ULL);
  }
  void Simulate(std::uint32_t node);
  std::uint64_t Signature(std::uint32_t node, bool& phase) const;
  bool SameValues(std::uint32_t a, std::uint32_t b, bool phase) const;
  void AddClassMember(std::uint32_t node);
  Literal TryMerge(std::uint32_t node, std::int64_t conflict_limit);
  void AddCounterexample(const std::vector<bool>& row);
  void Settle();
  std::vector<bool> RowFromModel() const;

  const AndGraph& original_;
  std::uint32_t input_count_;
  AndGraph swept_;
  SatSolver& solver_;
  std::mt19937_64 random_;
  std::vector<Literal> map_;                             // per original node
  std::vector<int> variable_;                            // per swept node; 0: none yet
  std::vector<std::uint32_t> input_node_;                // per input index: its swept node
  std::vector<std::vector<std::uint64_t>> words_;        // settled rows: [w][swept node]
  std::vector<std::vector<std::uint64_t>> input_words_;  // [w][input index], settled rows
  std::vector<std::uint64_t> pending_;                   // the rows being filled: [node]
  std::vector<std::uint64_t> pending_inputs_;            // [input index]
  int pending_rows_ = 0;
  std::vector<std::uint32_t> members_;  // nodes that stand for their class
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> classes_;
  std::uint64_t merges_ = 0;
};

}  // namespace gatesim::prove
