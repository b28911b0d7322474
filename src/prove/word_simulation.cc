/*
 * Computes signal values for many rows at once, one bit per row, in a single pass over the gates
 * in stored order, which must place a gate after those driving its inputs. A defined flag is kept
 * beside each signal's words, and a gate yields a result only when all its inputs are defined. A
 * trial change then spreads from one gate through the reader lists built in that pass, records the
 * words it overwrites, and is rolled back after the caller has looked.
 */
#include "prove/word_simulation.h"

#include <algorithm>

namespace gatesim::prove {

WordSimulation::WordSimulation(const CompiledNetwork& network,
                               const std::unordered_map<std::string_view, std::uint32_t>& inputs,
                               const std::vector<std::vector<std::uint64_t>>& rows)
    : network_(network),
      words_(rows.size()),
      defined_(network.signal_count(), false),
      values_(network.signal_count() * rows.size(), 0),
      readers_(network.signal_count()),
      queued_((network.gate_count() + 63) / 64, 0) {
  const std::vector<std::int8_t> initial = InitialValues(network);
  for (std::uint32_t s = 0; s < network.signal_count(); ++s) {
    if (initial[s] != 0 && initial[s] != 1) continue;
    defined_[s] = true;
    std::fill_n(&values_[s * words_], words_, initial[s] == 1 ? ~0ULL : 0ULL);
  }
  // Here the map alone decides: an input whose name is missing from it becomes undefined even if
  // its initial value was 0 or 1.
  for (std::uint32_t s : network.input_signals) {
    auto found = inputs.find(network.names[s]);
    defined_[s] = found != inputs.end();
    for (std::size_t w = 0; defined_[s] && w < words_; ++w) {
      values_[s * words_ + w] = rows[w][found->second];
    }
  }
  std::vector<std::uint64_t> result(words_);
  for (std::uint32_t g = 0; g < network.gate_count(); ++g) {
    for (std::uint32_t p = network.pin_begin[g]; p < network.out_begin[g]; ++p) {
      // Readers are listed even for a gate that is not ready, and twice for one that reads the
      // signal on two pins; Ready() and the queue bits absorb both in Replaced().
      readers_[network.pins[p]].push_back(g);
    }
    if (!Ready(g)) continue;
    Evaluate(g, result.data());
    for (std::uint32_t p = network.out_begin[g]; p < network.pin_begin[g + 1]; ++p) {
      defined_[network.pins[p]] = true;
      std::copy(result.begin(), result.end(), &values_[network.pins[p] * words_]);
    }
  }
}

bool WordSimulation::Ready(std::uint32_t gate) const {
  for (std::uint32_t p = network_.pin_begin[gate]; p < network_.out_begin[gate]; ++p) {
    if (!defined_[network_.pins[p]]) return false;
  }
  return true;
}

const std::uint64_t* WordSimulation::Result(std::uint32_t gate) const {
  if (network_.out_begin[gate] == network_.pin_begin[gate + 1] || !Ready(gate)) return nullptr;
  return Values(network_.pins[network_.out_begin[gate]]);
}

void WordSimulation::Evaluate(std::uint32_t gate, std::uint64_t* out) const {
  const GateType type = network_.gate_types[gate];
  for (std::size_t w = 0; w < words_; ++w) {
    // Start from the value that leaves the first input unchanged: all ones for AND, zeros for OR
    // and XOR. A NOT gate is an AND inverted below, so inputs 1100 and 1010 give 1000, then 0111
    // in those four bits.
    std::uint64_t result = type == GateType::kAnd || type == GateType::kNot ? ~0ULL : 0ULL;
    for (std::uint32_t p = network_.pin_begin[gate]; p < network_.out_begin[gate]; ++p) {
      const std::uint64_t in = values_[network_.pins[p] * words_ + w];
      result = type == GateType::kOr    ? result | in
               : type == GateType::kXor ? result ^ in
                                        : result & in;
    }
    // NAND; with no inputs it gives 0, like OR.
    if (type == GateType::kNot) {
      result = network_.pin_begin[gate] == network_.out_begin[gate] ? 0 : ~result;
    }
    out[w] = result;
  }
}

void WordSimulation::Store(std::uint32_t gate, const std::uint64_t* result,
                           std::vector<std::uint32_t>* queue) {
  for (std::uint32_t p = network_.out_begin[gate]; p < network_.pin_begin[gate + 1]; ++p) {
    const std::uint32_t s = network_.pins[p];
    // An output that keeps its values queues no readers, so the change ends there.
    if (std::equal(result, result + words_, &values_[s * words_])) continue;
    for (std::size_t w = 0; w < words_; ++w) {
      undo_.emplace_back(static_cast<std::uint32_t>(s * words_ + w), values_[s * words_ + w]);
      values_[s * words_ + w] = result[w];
    }
    for (std::uint32_t reader : readers_[s]) {
      std::uint64_t& bits = queued_[reader / 64];
      const std::uint64_t bit = 1ULL << (reader % 64);
      if ((bits & bit) == 0) bits |= bit, queue->push_back(reader);
    }
  }
}

void WordSimulation::Replaced(std::uint32_t gate, const std::vector<std::uint64_t>& result,
                              const std::function<void(const WordSimulation&)>& look) {
  std::vector<std::uint32_t> queue;
  Store(gate, result.data(), &queue);
  std::make_heap(queue.begin(), queue.end(), std::greater<>());
  std::vector<std::uint64_t> scratch(words_);
  // Gates come in driving order: the lowest queued gate reads nothing that
  // a queued gate still changes.
  while (!queue.empty()) {
    std::pop_heap(queue.begin(), queue.end(), std::greater<>());
    const std::uint32_t next = queue.back();
    queue.pop_back();
    queued_[next / 64] &= ~(1ULL << (next % 64));
    if (!Ready(next)) continue;
    Evaluate(next, scratch.data());
    const std::size_t before = queue.size();
    Store(next, scratch.data(), &queue);
    // Store() appends without keeping heap order, so each new entry is sifted in while the heap
    // grows by one.
    for (std::size_t i = before; i < queue.size(); ++i) {
      std::push_heap(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                     std::greater<>());
    }
  }
  look(*this);
  // Undone backwards so that a word recorded twice ends with its oldest value: a change from 0 to
  // 3 to 7 records 0, 3 and writes back 3, then 0.
  for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) values_[it->first] = it->second;
  undo_.clear();
}

}  // namespace gatesim::prove
