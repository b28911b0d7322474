/*
 * Simulates a block of 0/1 vectors side by side, one per lane: the fault-free network once, then
 * each fault not yet detected by recomputing just the gates its changes reach. RunBlock() sets the
 * inputs, runs the fault-free pass and hands each fault to SimulateOneFault(), where Propagate()
 * works through a queue of due gates before the changed outputs are compared. The working buffers
 * are shared by all faults, so each fault must leave its change marks cleared and the queue empty
 * for the next. Apply() must have accepted the network, since a single pass in list order is
 * relied on.
 */
#include "faults/pattern_faults.h"

#include <algorithm>
#include <cstring>

namespace gatesim::fault_lanes {
namespace {

// What one fault's propagation works on: the fault-free words of a block of
// vectors, and the faulty words of the signals it changed.
struct PatternFault {
  const FaultProgram& program;
  const CompiledNetwork& network;
  const std::vector<std::int8_t>& initial;
  const std::vector<std::vector<std::uint32_t>>& readers;  // per signal
  const std::vector<std::uint32_t>& branch_gate;           // per branch word
  const Group& vectors;
  // The words of the input names as the vectors set them, before the pass.
  const Group& set;
  const std::vector<bool>& is_input;
  // A signal's words here count as its faulty ones only while it is marked in `changed`; otherwise
  // they may be left from an earlier fault.
  Group& faulty;
  std::vector<std::uint8_t>& changed;  // per word
  std::vector<std::uint64_t>& queued;  // a bit per gate of the program: due
  // The signals marked in `changed`, so that clearing the marks costs no sweep over every word.
  std::vector<std::uint32_t>& touched;
};

// The gates due, in list order: a bit per gate, taken lowest first. Every
// gate due comes after the one being evaluated (readers come after their
// drivers), so the search only moves forward.
class GateQueue {
 public:
  explicit GateQueue(std::vector<std::uint64_t>& bits) : bits_(bits) {}
  void Push(std::uint32_t gate) {
    // Gate 70 is bit 6 of word 1. A gate pushed twice sets the same bit and so is evaluated once.
    bits_[gate / 64] |= std::uint64_t{1} << (gate % 64);
    if (gate / 64 < at_) at_ = gate / 64;
  }
  // The lowest gate due, taken off; false when none is.
  bool Pop(std::uint32_t& gate) {
    while (at_ < bits_.size() && bits_[at_] == 0) ++at_;
    if (at_ == bits_.size()) return false;
    const int bit = __builtin_ctzll(bits_[at_]);
    // Clears the lowest bit set: 1100 becomes 1000.
    bits_[at_] &= bits_[at_] - 1;
    gate = static_cast<std::uint32_t>(at_ * 64 + static_cast<std::size_t>(bit));
    return true;
  }

 private:
  std::vector<std::uint64_t>& bits_;
  std::size_t at_ = 0;
};

// Keeps the faulty words of `signal`; where they differ from the
// fault-free ones, its readers are due.
[[gnu::always_inline]] inline void StoreFaulty(PatternFault& c, std::uint32_t signal, const Word& v,
                                               const Word& d, const Word& lanes, GateQueue& queue) {
  Word fv, fd;
  LoadLanes<W>(fv, &c.vectors.value[signal * W]);
  LoadLanes<W>(fd, &c.vectors.defined[signal * W]);
  // A lane differs where both are defined with unlike values, or where just one is defined. Values
  // under an undefined lane are ignored, so two undefined lanes are equal.
  const Word differ = (((v ^ fv) & d) | (d ^ fd)) & lanes;
  std::uint64_t any = 0;
  for (std::size_t w = 0; w < W; ++w) any |= differ[w];
  // The change dies out here: the signal stays unmarked, its readers are not queued, and later
  // gates take the fault-free words.
  if (any == 0) return;
  StoreLanes<W>(&c.faulty.value[signal * W], v);
  StoreLanes<W>(&c.faulty.defined[signal * W], d);
  c.changed[signal] = 1;
  c.touched.push_back(signal);
  for (std::uint32_t reader : c.readers[signal]) {
    queue.Push(reader);
  }
}

// Stores the gate's result where it is ready; where it waits, its output
// keeps the value it started with (the vector's, for an input name).
[[gnu::always_inline]] inline void StoreResults(PatternFault& c, const FaultProgram::Gate& gate,
                                                const Word& ready, std::uint32_t stem,
                                                const Word& lanes, GateQueue& queue) {
  Word result;
  LoadLanes<W>(result, &c.faulty.value[c.program.result * W]);
  for (std::uint32_t p = gate.outputs_begin; p < gate.outputs_end; ++p) {
    const std::uint32_t out = c.network.pins[p];
    // The stuck signal keeps its stuck value whatever its driver computes.
    if (out == stem) continue;
    Word start_v = c.initial[out] == 1 ? ~Word{} : Word{};
    Word start_d = c.initial[out] == kUndefined ? Word{} : ~Word{};
    // The fault-free group cannot give this start value: its pass may have overwritten an input
    // name that a gate also drives.
    if (c.is_input[out]) {
      LoadLanes<W>(start_v, &c.set.value[out * W]);
      LoadLanes<W>(start_d, &c.set.defined[out * W]);
    }
    StoreFaulty(c, out, (result & ready) | (start_v & ~ready), ready | start_d, lanes, queue);
  }
}

// Recomputes, in list order, the gates that read a signal the fault
// changed; leaves the changed signals marked in `c.changed`.
GATESIM_TARGET_CLONES
void Propagate(PatternFault& c, FaultSite site, const std::uint64_t* lane_words) {
  Word lanes;
  LoadLanes<W>(lanes, lane_words);
  const auto signals = static_cast<std::uint32_t>(c.network.signal_count());
  const Word stuck = site.stuck == 1 ? ~Word{} : Word{};
  GateQueue queue(c.queued);
  // Words below the signal count are signals, hence stem faults; those above are a gate's own
  // copies of a signal, hence branch faults.
  const std::uint32_t stem = site.word < signals ? site.word : kNone;
  if (stem != kNone) {
    StoreFaulty(c, stem, stuck, ~Word{}, lanes, queue);
  } else if (c.branch_gate[site.word] != kNone) {  // kNone: a gate that stores nothing
    // No signal has changed yet under a branch fault, so the one gate that reads the branch is
    // where the search starts.
    queue.Push(c.branch_gate[site.word]);
  }
  std::uint64_t* values = c.faulty.value.data();
  std::uint64_t* defined = c.faulty.defined.data();
  for (std::uint32_t due = 0; queue.Pop(due);) {
    const FaultProgram::Gate& gate = c.program.gates[due];
    for (std::uint32_t i = gate.branches_begin; i < gate.branches_end; ++i) {
      const FaultProgram::Branch& branch = c.program.branches[i];
      const Group& from = c.changed[branch.signal] ? c.faulty : c.vectors;
      Word v, d;
      LoadLanes<W>(v, &from.value[branch.signal * W]);
      LoadLanes<W>(d, &from.defined[branch.signal * W]);
      // Only this gate's copy is stuck; other readers of the signal still see its true value.
      if (branch.word == site.word) v = stuck, d = ~Word{};
      StoreLanes<W>(values + branch.word * W, v);
      StoreLanes<W>(defined + branch.word * W, d);
    }
    Word ready = lanes;
    for (std::uint32_t i = gate.operands_begin; i < gate.operands_end; ++i) {
      const std::uint32_t operand = c.program.operands[i];
      // The steps read their operands from the faulty group alone, so unchanged signals are copied
      // in first. The copy leaves `changed` unset. Branch words were filled in by the loop above.
      if (operand < signals && !c.changed[operand]) {
        std::memcpy(values + operand * W, &c.vectors.value[operand * W], sizeof(Word));
        std::memcpy(defined + operand * W, &c.vectors.defined[operand * W], sizeof(Word));
      }
      Word d;
      LoadLanes<W>(d, defined + operand * W);
      ready &= d;
    }
    RunSteps(c.program, gate, values);
    StoreResults(c, gate, ready, stem, lanes, queue);
  }
}

}  // namespace

// Accepts a network in driving order where no signal is an output of two gates. With a second
// driver, a signal's value would depend on which gate stored last.
bool PatternFaults::Apply(const CompiledNetwork& network, bool in_driving_order) {
  if (!in_driving_order) return false;
  std::vector<std::uint8_t> driven(network.signal_count(), 0);
  for (std::uint32_t g = 0; g < network.gate_count(); ++g) {
    for (std::uint32_t p = network.out_begin[g]; p < network.pin_begin[g + 1]; ++p) {
      if (driven[network.pins[p]]++ > 0) return false;
    }
  }
  return true;
}

// Turns the program's gates inside out, from what each gate reads to who reads each signal. The
// numbers stored are positions in program.gates, as the queue's bits are. A gate may be listed
// twice for one signal, which the queue absorbs.
PatternFaults::PatternFaults(const FaultLanes& lanes, std::vector<FaultOutcome>& outcomes)
    : lanes_(lanes),
      outcomes_(outcomes),
      readers_(lanes.program.words),
      branch_gate_(lanes.program.words, kNone),
      vectors_(NewGroup(lanes, {})),
      set_(NewGroup(lanes, {})),
      faulty_(NewGroup(lanes, {})),
      is_input_(lanes.network.signal_count(), false),
      changed_(lanes.program.words, 0),
      queued_((lanes.program.gates.size() + 63) / 64, 0) {
  const FaultProgram& program = lanes.program;
  for (std::uint32_t s : lanes.network.input_signals) is_input_[s] = true;
  for (std::uint32_t p = 0; p < program.gates.size(); ++p) {
    const FaultProgram::Gate& gate = program.gates[p];
    for (std::uint32_t i = gate.branches_begin; i < gate.branches_end; ++i) {
      branch_gate_[program.branches[i].word] = p;
      readers_[program.branches[i].signal].push_back(p);
    }
    for (std::uint32_t i = gate.operands_begin; i < gate.operands_end; ++i) {
      if (program.operands[i] < lanes.network.signal_count()) {
        readers_[program.operands[i]].push_back(p);
      }
    }
  }
}

void PatternFaults::RunBlock(const std::int8_t* vectors, std::size_t count,
                             std::uint64_t first_vector) {
  const CompiledNetwork& network = lanes_.network;
  const std::size_t inputs = network.input_signals.size();
  Group& group = vectors_;
  // Every lane starts from the initial values, so nothing carries over from the block before.
  for (std::size_t s = 0; s < network.signal_count(); ++s) {
    std::fill_n(group.value.begin() + s * W, W, lanes_.initial[s] == 1 ? kAllLanes : 0);
    std::fill_n(group.defined.begin() + s * W, W, lanes_.initial[s] == kUndefined ? 0 : kAllLanes);
  }
  for (std::size_t i = 0; i < inputs; ++i) {
    std::uint64_t* words = &group.value[network.input_signals[i] * W];
    std::fill_n(words, W, 0);
    // Turns rows of vectors into a column of lanes per input: vector 130 of the block goes to word
    // 2, bit 2. `count` must not exceed the lanes of a word group.
    for (std::size_t lane = 0; lane < count; ++lane) {
      words[lane / 64] |= static_cast<std::uint64_t>(vectors[lane * inputs + i] == 1)
                          << (lane % 64);
    }
    std::fill_n(&group.defined[network.input_signals[i] * W], W, kAllLanes);
  }
  std::uint64_t lanes[W] = {};
  for (std::size_t lane = 0; lane < count; ++lane) lanes[lane / 64] |= 1ull << (lane % 64);
  std::uint64_t newly[W] = {};
  // Must come before the pass, which may store over input names.
  for (std::uint32_t s : network.input_signals) {
    std::copy_n(&group.value[s * W], W, &set_.value[s * W]);
    std::copy_n(&group.defined[s * W], W, &set_.defined[s * W]);
  }
  RunPass(lanes_.program, network.pins.data(), group, lanes, newly);
  Word mask;
  LoadLanes<W>(mask, lanes);
  for (std::size_t f = 0; f < lanes_.sites.size(); ++f) {
    // A possibly detected fault runs on, since a later vector may still detect it.
    if (outcomes_[f].status == FaultStatus::kDetected || lanes_.sites[f].word == kNone) continue;
    SimulateOneFault(f, mask, first_vector);
  }
}

void PatternFaults::SimulateOneFault(std::size_t f, const Word& lanes, std::uint64_t first_vector) {
  PatternFault context{lanes_.program, lanes_.network, lanes_.initial, readers_,
                       branch_gate_,   vectors_,       set_,           is_input_,
                       faulty_,        changed_,       queued_,        touched_};
  std::uint64_t lane_words[W];
  StoreLanes<W>(lane_words, lanes);
  touched_.clear();
  Propagate(context, lanes_.sites[f], lane_words);
  Word detected{}, possible{};
  for (std::uint32_t s : lanes_.network.output_signals) {
    // Unmarked outputs equal the fault-free ones, and their faulty words may be stale.
    if (!changed_[s]) continue;
    Word v, d, fv, fd;
    LoadLanes<W>(v, &faulty_.value[s * W]);
    LoadLanes<W>(d, &faulty_.defined[s * W]);
    LoadLanes<W>(fv, &vectors_.value[s * W]);
    LoadLanes<W>(fd, &vectors_.defined[s * W]);
    detected |= d & fd & (v ^ fv);
    possible |= d ^ fd;
  }
  // Done before the returns below, so that the next fault starts with no marks.
  for (std::uint32_t s : touched_) changed_[s] = 0;
  detected &= lanes;
  possible &= lanes;
  FaultOutcome& outcome = outcomes_[f];
  for (std::size_t w = 0; w < W; ++w) {
    if (detected[w]) {
      // Words go upwards and the lowest bit is taken, which gives the earliest vector. With
      // first_vector 513, word 1 and bit 3 name vector 580.
      outcome = {FaultStatus::kDetected, first_vector + w * 64 + __builtin_ctzll(detected[w])};
      return;
    }
  }
  // An earlier block's possible detection stands, as its vector comes first; only a detection
  // replaces it.
  if (outcome.status != FaultStatus::kUndetected) return;
  for (std::size_t w = 0; w < W; ++w) {
    if (possible[w]) {
      outcome = {FaultStatus::kPossiblyDetected,
                 first_vector + w * 64 + __builtin_ctzll(possible[w])};
      return;
    }
  }
}

}  // namespace gatesim::fault_lanes
