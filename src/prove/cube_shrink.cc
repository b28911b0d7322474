/*
 * Widens a counterexample greedily, in input order. A walk of the graph first frees inputs that
 * `differ` does not depend on, at no solver cost; then each remaining input is left out in turn
 * and stays free if the solver finds no row where `differ` is false. Later queries start from the
 * cube widened so far, so the result depends on the order and need not be the widest.
 */
#include "prove/cube_shrink.h"

namespace gatesim::prove {
namespace {

// Per input index: whether the cone of a root reaches it.
std::vector<bool> Support(const AndGraph& graph, std::initializer_list<Literal> roots,
                          std::size_t input_count) {
  std::vector<bool> in_support(input_count, false);
  std::vector<bool> seen(graph.node_count(), false);
  std::vector<std::uint32_t> stack;
  for (Literal root : roots) stack.push_back(NodeOf(root));
  while (!stack.empty()) {
    const std::uint32_t node = stack.back();
    stack.pop_back();
    // A node with several fanouts can be stacked more than once; without this check its cone would
    // be walked again for each path.
    if (seen[node]) continue;
    seen[node] = true;
    if (graph.IsInput(node)) in_support[graph.InputIndex(node)] = true;
    if (graph.IsAnd(node)) {
      stack.push_back(NodeOf(graph.Fanin0(node)));
      stack.push_back(NodeOf(graph.Fanin1(node)));
    }
  }
  return in_support;
}

}  // namespace

std::vector<std::int8_t> ShrinkCounterexample(Sweeper& sweeper, Literal differ,
                                              const std::vector<bool>& row, std::size_t most_free,
                                              std::int64_t conflict_limit) {
  const std::size_t count = row.size();
  std::vector<std::int8_t> cube(count);
  for (std::size_t i = 0; i < count; ++i) cube[i] = row[i] ? 1 : 0;
  const std::vector<bool> support = Support(sweeper.swept(), {differ}, count);
  std::size_t free = 0;
  for (std::size_t i = 0; i < count && free < most_free; ++i) {
    if (!support[i]) cube[i] = kFree, ++free;
  }
  if (free >= most_free) return cube;
  // Rows of the cube where the networks agree: none may remain.
  const int agree = -sweeper.Encode(differ);
  for (std::size_t i = 0; i < count && free < most_free; ++i) {
    if (!support[i]) continue;
    // For the cube 1 0 1 and i = 1, the assumptions are agree, input 0 true and input 2 true.
    std::vector<int> assumptions = {agree};
    for (std::size_t j = 0; j < count; ++j) {
      if (j == i || !support[j] || cube[j] == kFree) continue;
      const int input = sweeper.Encode(sweeper.InputLiteral(static_cast<std::uint32_t>(j)));
      assumptions.push_back(cube[j] == 1 ? input : -input);
    }
    SatSolver& solver = sweeper.solver();
    if (solver.Solve(assumptions, conflict_limit) == SatResult::kUnsatisfiable) {
      cube[i] = kFree, ++free;
    }
  }
  return cube;
}

}  // namespace gatesim::prove
