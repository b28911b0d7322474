/*
 * Rebuilds an and-inverter graph node by node into a second one, replacing a node by an older one,
 * or its complement, once the solver proves them equal. Simulated rows sort the nodes into
 * classes, so the solver is asked only about pairs that agree on all rows so far. A proof
 * redirects map_, which takes original nodes to swept literals; a counterexample becomes a new row
 * that tells the pair apart. Rows are held in settled words, which form the class keys, and one
 * pending word that fills up with counterexamples.
 */
#include "prove/sweeper.h"

namespace gatesim::prove {

Sweeper::Sweeper(const AndGraph& graph, std::uint32_t input_count, SatSolver& solver,
                 std::uint64_t seed)
    : original_(graph),
      input_count_(input_count),
      solver_(solver),
      random_(seed),
      map_(graph.node_count(), kFalse),
      input_node_(input_count, 0),
      words_(kRandomWords),
      input_words_(kRandomWords, std::vector<std::uint64_t>(input_count)),
      pending_inputs_(input_count) {
  for (auto& word : input_words_) {
    for (std::uint64_t& bits : word) bits = random_();
  }
  for (std::uint64_t& bits : pending_inputs_) bits = random_();
  for (auto& word : words_) word.push_back(0);  // the constant node
  pending_.push_back(0);
  // With the constant as a class member, a node that is 0 in all rows, or 1 in all rows, is tried
  // against it.
  AddClassMember(0);
}

// Fills in the node's value in each settled word and in the pending one. Its fanins must have been
// simulated already.
void Sweeper::Simulate(std::uint32_t node) {
  auto value = [&](const std::vector<std::uint64_t>& values, const std::vector<std::uint64_t>& in) {
    if (swept_.IsInput(node)) return in[swept_.InputIndex(node)];
    return Word(values, swept_.Fanin0(node)) & Word(values, swept_.Fanin1(node));
  };
  for (std::size_t w = 0; w < words_.size(); ++w) {
    words_[w].resize(swept_.node_count());
    words_[w][node] = value(words_[w], input_words_[w]);
  }
  pending_.resize(swept_.node_count());
  pending_[node] = value(pending_, pending_inputs_);
}

// The class key: the node's settled values, complemented when the first
// row is 1, so that a node and its complement share a class.
std::uint64_t Sweeper::Signature(std::uint32_t node, bool& phase) const {
  // Row 0 fixes the phase: values ending in 0110 keep their form, the complement ending in 1001 is
  // flipped to 0110, and both get the same key.
  phase = (words_[0][node] & 1U) != 0;
  const std::uint64_t flip = phase ? ~0ULL : 0ULL;
  std::uint64_t hash = 0x9e3779b97f4a7c15ULL;
  for (const auto& word : words_) {
    hash ^= (word[node] ^ flip) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
  }
  return hash;
}

// The key is only a hash, so the words are compared in full. The pending word counts too, which
// lets a counterexample separate two nodes before it is settled.
bool Sweeper::SameValues(std::uint32_t a, std::uint32_t b, bool phase) const {
  const std::uint64_t flip = phase ? ~0ULL : 0ULL;
  for (const auto& word : words_) {
    if (word[a] != (word[b] ^ flip)) return false;
  }
  return pending_[a] == (pending_[b] ^ flip);
}

void Sweeper::AddClassMember(std::uint32_t node) {
  bool phase = false;
  classes_[Signature(node, phase)].push_back(node);
  members_.push_back(node);
}

// Walks upwards by index, so fanins must precede their node for Map() to find them done. After a
// stop, the nodes not reached still map to kFalse, and the map must not be taken as a result.
bool Sweeper::Sweep(std::int64_t conflict_limit, const volatile std::sig_atomic_t* stop) {
  for (std::uint32_t node = 1; node < original_.node_count(); ++node) {
    if (stop != nullptr && *stop != 0) return false;
    if (original_.IsInput(node)) {
      const std::uint32_t index = original_.InputIndex(node);
      map_[node] = swept_.NewInput(index);
      input_node_[index] = NodeOf(map_[node]);
      Simulate(NodeOf(map_[node]));
      AddClassMember(NodeOf(map_[node]));
      continue;
    }
    const std::uint32_t before = swept_.node_count();
    const Literal made = swept_.And(Map(original_.Fanin0(node)), Map(original_.Fanin1(node)));
    // No node was added, so the literal belongs to an existing node and needs neither simulation
    // nor a proof.
    if (swept_.node_count() == before) {
      map_[node] = made;
      continue;
    }
    Simulate(NodeOf(made));
    map_[node] = TryMerge(NodeOf(made), conflict_limit);
  }
  return true;
}

// The node, or an older class member that the solver shows equal to it
// (or to its complement). A counterexample splits the class by the row it
// adds, and the next member that still matches is tried.
Literal Sweeper::TryMerge(std::uint32_t node, std::int64_t conflict_limit) {
  // Each try may use the full conflict limit. The key is computed anew each time, as
  // AddCounterexample() may have settled a word and rebuilt the classes.
  for (int tries = 0; tries < kTriesPerNode; ++tries) {
    bool phase = false;
    const std::uint64_t key = Signature(node, phase);
    std::uint32_t match = 0;
    bool match_phase = false, found = false;
    for (std::uint32_t member : classes_[key]) {
      bool member_phase = false;
      Signature(member, member_phase);
      // Unequal phases mean the node can only match the member's complement.
      if (SameValues(node, member, phase != member_phase)) {
        match = member, match_phase = phase != member_phase, found = true;
        break;
      }
    }
    if (!found) break;
    std::vector<bool> row;
    const Literal other = LiteralOf(match, match_phase);
    const SatResult result = Differ(LiteralOf(node), other, conflict_limit, &row);
    if (result == SatResult::kUnsatisfiable) {
      ++merges_;
      return other;
    }
    // The limit or a stop left the pair open; the node stays separate, which costs a merge but not
    // correctness.
    if (result == SatResult::kUnknown) break;
    AddCounterexample(row);
  }
  // Only a node that was not merged joins a class, so later nodes are compared with the ones kept.
  AddClassMember(node);
  return LiteralOf(node);
}

void Sweeper::AddCounterexample(const std::vector<bool>& row) {
  const std::uint64_t bit = 1ULL << pending_rows_;
  for (std::uint32_t i = 0; i < input_count_; ++i) {
    // Overwrites one random row with the counterexample; bits not yet replaced remain valid random
    // rows.
    pending_inputs_[i] = row[i] ? pending_inputs_[i] | bit : pending_inputs_[i] & ~bit;
  }
  // Starts at 1 because node 0 is the constant and stays 0.
  for (std::uint32_t node = 1; node < pending_.size(); ++node) {
    pending_[node] = swept_.IsInput(node) ? pending_inputs_[swept_.InputIndex(node)]
                                          : Word(pending_, swept_.Fanin0(node)) &
                                                Word(pending_, swept_.Fanin1(node));
  }
  if (++pending_rows_ == 64) Settle();
}

// A full word of counterexamples joins the settled rows; the classes are
// made again by the longer signatures.
void Sweeper::Settle() {
  words_.push_back(pending_);
  input_words_.push_back(pending_inputs_);
  for (std::uint64_t& bits : pending_inputs_) bits = random_();
  pending_rows_ = 0;
  // The pending inputs are random again, so the pending values must be recomputed before they are
  // compared.
  for (std::uint32_t node = 1; node < pending_.size(); ++node) Simulate(node);
  std::vector<std::uint32_t> members;
  members.swap(members_);
  classes_.clear();
  for (std::uint32_t member : members) AddClassMember(member);
}

// Gives the literal's whole cone variables and clauses, once per node, and returns the solver
// literal. The explicit stack keeps a deep graph from exhausting the call stack.
int Sweeper::Encode(Literal a) {
  variable_.resize(swept_.node_count(), 0);
  std::vector<std::uint32_t> stack = {NodeOf(a)};
  while (!stack.empty()) {
    const std::uint32_t node = stack.back();
    // A node shared by several gates can be stacked twice; the second visit finds it encoded.
    if (variable_[node] != 0) {
      stack.pop_back();
      continue;
    }
    if (swept_.IsAnd(node)) {
      const std::uint32_t f0 = NodeOf(swept_.Fanin0(node)), f1 = NodeOf(swept_.Fanin1(node));
      if (variable_[f0] == 0 || variable_[f1] == 0) {
        if (variable_[f0] == 0) stack.push_back(f0);
        if (variable_[f1] == 0) stack.push_back(f1);
        continue;
      }
    }
    stack.pop_back();
    const int v = variable_[node] = solver_.NewVariable();
    if (node == 0) {
      solver_.AddClause({-v});
    } else if (swept_.IsAnd(node)) {
      // Both fanins have variables by now, so these calls return without going deeper. The three
      // clauses say that v equals x and y.
      const int x = Encode(swept_.Fanin0(node)), y = Encode(swept_.Fanin1(node));
      solver_.AddClause({-v, x});
      solver_.AddClause({-v, y});
      solver_.AddClause({v, -x, -y});
    }
  }
  return IsComplement(a) ? -variable_[NodeOf(a)] : variable_[NodeOf(a)];
}

std::vector<bool> Sweeper::RowFromModel() const {
  std::vector<bool> row(input_count_, false);
  for (std::uint32_t i = 0; i < input_count_; ++i) {
    const std::uint32_t node = input_node_[i];
    // An input without a variable is in no encoded cone, so either value will do and it stays 0.
    // Node 0 marks an input the sweep has not met.
    if (node != 0 && node < variable_.size() && variable_[node] != 0) {
      row[i] = solver_.Value(variable_[node]);
    }
  }
  return row;
}

// Searches the settled rows only, so false does not mean that the literals are equal. The size
// check turns away nodes not yet simulated.
bool Sweeper::SimulatedDifference(Literal a, Literal b, std::vector<bool>& row) const {
  if (NodeOf(a) >= pending_.size() || NodeOf(b) >= pending_.size()) return false;
  for (std::size_t w = 0; w < words_.size(); ++w) {
    const std::uint64_t differ = Word(words_[w], a) ^ Word(words_[w], b);
    if (differ == 0) continue;
    // The lowest set bit is the row: differ 1000 in binary picks row 3, whose inputs are read from
    // the same word.
    const int bit = __builtin_ctzll(differ);
    row.assign(input_count_, false);
    for (std::uint32_t i = 0; i < input_count_; ++i)
      row[i] = ((input_words_[w][i] >> bit) & 1U) != 0;
    return true;
  }
  return false;
}

SatResult Sweeper::Differ(Literal a, Literal b, std::int64_t conflict_limit,
                          std::vector<bool>* row) {
  // kUnsatisfiable means proved equal, which identical literals are without a solver call.
  if (a == b) return SatResult::kUnsatisfiable;
  const int x = Encode(a), y = Encode(b);
  // One call on "x differs from y" rather than one per direction: a
  // difference in one direction only would first have to be proved absent
  // in the other.
  const int differ = solver_.NewVariable();
  // The clauses bind only while differ is assumed. Later solves are free to make it false, so the
  // pair leaves no constraint behind.
  solver_.AddClause({-differ, x, y});
  solver_.AddClause({-differ, -x, -y});
  const SatResult result = solver_.Solve({differ}, conflict_limit);
  if (result == SatResult::kSatisfiable && row != nullptr) *row = RowFromModel();
  return result;
}

}  // namespace gatesim::prove
