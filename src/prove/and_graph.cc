/*
 * Keeps the graph as two parallel fanin arrays indexed by node number, in which the constant,
 * inputs and gates share one numbering; And() looks a pair up in a hash map before it appends a
 * node.
 */
#include "prove/and_graph.h"

#include <utility>

namespace gatesim::prove {

AndGraph::AndGraph() {
  fanin0_.push_back(kFalse);  // the constant node
  fanin1_.push_back(kFalse);
}

Literal AndGraph::NewInput(std::uint32_t index) {
  fanin0_.push_back(kInputMark);
  fanin1_.push_back(index);
  return LiteralOf(node_count() - 1);
}

Literal AndGraph::And(Literal a, Literal b) {
  // Ordering the pair gives both operand orders one key and brings a constant into a.
  if (a > b) std::swap(a, b);
  if (a == kFalse || a == Not(b)) return kFalse;
  if (a == kTrue || a == b) return b;
  const std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | b;
  auto [found, added] = hashed_.try_emplace(key, node_count());
  if (!added) return LiteralOf(found->second);
  fanin0_.push_back(a);
  fanin1_.push_back(b);
  return LiteralOf(node_count() - 1);
}

Literal AndGraph::Xor(Literal a, Literal b) {
  if (a > b) std::swap(a, b);
  if (a == kFalse) return b;
  if (a == kTrue) return Not(b);
  if (a == b) return kFalse;
  if (a == Not(b)) return kTrue;
  return Not(And(Not(And(a, Not(b))), Not(And(Not(a), b))));
}

}  // namespace gatesim::prove
