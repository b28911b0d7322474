// An and-inverter graph with structural hashing: the one form both networks
// of a proof are put into, so that equal structure is one node.
//
// A caller may rely on:
// - a literal is node * 2 + complement; node 0 is the constant 0, so
//   kFalse = 0 and kTrue = 1;
// - a node's fanins are always older nodes: creation order is a
//   topological order;
// - And() never makes a node for a constant, an equal pair, a complement
//   pair, or a pair that already has one.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace gatesim::prove {

using Literal = std::uint32_t;
inline constexpr Literal kFalse = 0;
inline constexpr Literal kTrue = 1;

constexpr Literal Not(Literal a) { return a ^ 1U; }
constexpr std::uint32_t NodeOf(Literal a) { return a >> 1; }
constexpr bool IsComplement(Literal a) { return (a & 1U) != 0; }
constexpr Literal LiteralOf(std::uint32_t node, bool complement = false) {
  return (node << 1) | (complement ? 1U : 0U);
}

class AndGraph {
 public:
  AndGraph();

  // A new input node; `index` is the caller's number for it.
  Literal NewInput(std::uint32_t index);
  Literal And(Literal a, Literal b);
  Literal Or(Literal a, Literal b) { return Not(And(Not(a), Not(b))); }
  Literal Xor(Literal a, Literal b);

  std::uint32_t node_count() const { return static_cast<std::uint32_t>(fanin0_.size()); }
  bool IsInput(std::uint32_t node) const { return node != 0 && fanin0_[node] == kInputMark; }
  bool IsAnd(std::uint32_t node) const { return node != 0 && fanin0_[node] != kInputMark; }
  Literal Fanin0(std::uint32_t node) const { return fanin0_[node]; }
  Literal Fanin1(std::uint32_t node) const { return fanin1_[node]; }
  // For an input node: the index it was made with.
  std::uint32_t InputIndex(std::uint32_t node) const { return fanin1_[node]; }

 private:
  static constexpr Literal kInputMark = 0xffffffffU;
  std::vector<Literal> fanin0_;
  std::vector<Literal> fanin1_;
  std::unordered_map<std::uint64_t, std::uint32_t> hashed_;
};

}  // namespace gatesim::prove
