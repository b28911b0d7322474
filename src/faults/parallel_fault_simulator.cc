#include "faults/parallel_fault_simulator.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_map>

#include "engine/compiled_evaluation.h"
#include "engine/compiled_network.h"
#include "engine/gate_lowering.h"
#include "engine/lane_words.h"
#include "network/gate_types.h"
#include "simulation/logic_text.h"

namespace gatesim {
namespace {

constexpr std::size_t W = kMaxWords;  // words per signal: 512 faults a group
constexpr std::size_t kGroupLanes = 64 * W;
constexpr std::uint32_t kNone = UINT32_MAX;

using Word = Lanes<W>;

// The compiled gates as the fault lanes run them: each gate's readiness
// operands, its two-operand steps into a result word, and its outputs. A
// gate input that some branch fault forces is read through a word of its
// own, filled from the signal just before the gate.
struct FaultProgram {
  struct Branch {
    std::uint32_t word, signal;
  };
  struct Step {
    std::uint32_t a, b, out;
    GateType type;
  };
  struct Gate {
    std::uint32_t operands_begin, operands_end;
    std::uint32_t steps_begin, steps_end;
    std::uint32_t outputs_begin, outputs_end;  // into the network's pins
    std::uint32_t branches_begin, branches_end;
  };
  std::vector<std::uint32_t> operands;
  std::vector<Step> steps;
  std::vector<Branch> branches;
  std::vector<Gate> gates;
  std::uint32_t zeros = 0, ones = 0, fold = 0, result = 0;
  std::size_t words = 0;  // signals, the four above and the branch words
};

// A fault as lanes see it: the word it forces (a signal's, or a branch
// word) and the value; kNone when it forces nothing (a branch into a gate
// of an unknown type, which stores nothing anyway).
struct FaultSite {
  std::uint32_t word = kNone;
  LogicValue stuck = 0;
};

// A gate's two-operand steps in every lane, into its result word.
[[gnu::always_inline]] inline void RunSteps(const FaultProgram& program,
                                            const FaultProgram::Gate& gate, std::uint64_t* values) {
  for (std::uint32_t i = gate.steps_begin; i < gate.steps_end; ++i) {
    const FaultProgram::Step& step = program.steps[i];
    Word a, b, r;
    LoadLanes<W>(a, values + step.a * W);
    LoadLanes<W>(b, values + step.b * W);
    ApplyLanes<W>(r, MasksOf(step.type), a, b);
    StoreLanes<W>(values + step.out * W, r);
  }
}

FaultProgram BuildProgram(
    const CompiledNetwork& net,
    const std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t>& branch_words,
    std::size_t words) {
  FaultProgram program;
  const auto signals = static_cast<std::uint32_t>(net.signal_count());
  program.zeros = signals, program.ones = signals + 1;
  program.fold = signals + 2, program.result = signals + 3;
  program.words = words;
  std::vector<std::uint32_t> inputs;
  for (std::uint32_t g = 0; g < net.gate_count(); ++g) {
    FaultProgram::Gate gate{};
    gate.branches_begin = static_cast<std::uint32_t>(program.branches.size());
    inputs.assign(net.pins.begin() + net.pin_begin[g], net.pins.begin() + net.out_begin[g]);
    for (std::uint32_t& input : inputs) {
      const auto branch = branch_words.find({g, input});
      if (branch == branch_words.end()) continue;
      program.branches.push_back({branch->second, input});
      input = branch->second;
    }
    gate.branches_end = static_cast<std::uint32_t>(program.branches.size());
    gate.operands_begin = static_cast<std::uint32_t>(program.operands.size());
    program.operands.insert(program.operands.end(), inputs.begin(), inputs.end());
    gate.operands_end = static_cast<std::uint32_t>(program.operands.size());
    gate.steps_begin = static_cast<std::uint32_t>(program.steps.size());
    LowerGate(net.gate_types[g], inputs.data(), inputs.size(), program.result,
              {program.zeros, program.ones, program.fold},
              [&](std::uint32_t a, std::uint32_t b, std::uint32_t out, GateType rule, bool) {
                program.steps.push_back({a, b, out, rule});
              });
    gate.steps_end = static_cast<std::uint32_t>(program.steps.size());
    gate.outputs_begin = net.out_begin[g];
    gate.outputs_end = net.pin_begin[g + 1];
    if (gate.outputs_begin == gate.outputs_end) continue;  // it stores nothing
    program.gates.push_back(gate);
  }
  return program;
}

// Up to 512 faults, one per lane, with their values and definedness.
struct Group {
  std::vector<std::uint64_t> value, defined;  // W words per program word
  std::vector<std::uint32_t> force_at;        // per program word: index into forces, or kNone
  std::vector<std::uint64_t> force0, force1;  // W words per force
  std::vector<std::uint32_t> lane_fault;      // per lane: fault index or kNone
  std::uint64_t live[W] = {};                 // lanes still to simulate
};

[[gnu::always_inline]] inline void Force(const Group& group, std::uint32_t word, Word& value,
                                         Word& defined) {
  const std::uint32_t at = group.force_at[word];
  if (at == kNone) return;
  Word f0, f1;
  LoadLanes<W>(f0, &group.force0[at * W]);
  LoadLanes<W>(f1, &group.force1[at * W]);
  value = (value & ~f0) | f1;
  defined = defined | f0 | f1;
}

// One pass in the lanes of `active`; ors the lanes where a signal went from
// undefined to defined into `newly`.
GATESIM_TARGET_CLONES
void RunPass(const FaultProgram& program, const std::uint32_t* pins, Group& group,
             const std::uint64_t* active_words, std::uint64_t* newly_words) {
  std::uint64_t* values = group.value.data();
  std::uint64_t* defined = group.defined.data();
  Word active, newly{};
  LoadLanes<W>(active, active_words);
  for (const FaultProgram::Gate& gate : program.gates) {
    for (std::uint32_t i = gate.branches_begin; i < gate.branches_end; ++i) {
      const FaultProgram::Branch& branch = program.branches[i];
      Word v, d;
      LoadLanes<W>(v, values + branch.signal * W);
      LoadLanes<W>(d, defined + branch.signal * W);
      Force(group, branch.word, v, d);
      StoreLanes<W>(values + branch.word * W, v);
      StoreLanes<W>(defined + branch.word * W, d);
    }
    Word ready = active;
    for (std::uint32_t i = gate.operands_begin; i < gate.operands_end; ++i) {
      Word d;
      LoadLanes<W>(d, defined + program.operands[i] * W);
      ready &= d;
    }
    std::uint64_t any = 0;
    for (std::size_t w = 0; w < W; ++w) any |= ready[w];
    if (any == 0) continue;
    RunSteps(program, gate, values);
    Word result;
    LoadLanes<W>(result, values + program.result * W);
    for (std::uint32_t p = gate.outputs_begin; p < gate.outputs_end; ++p) {
      const std::uint32_t out = pins[p];
      Word v, d;
      LoadLanes<W>(v, values + out * W);
      LoadLanes<W>(d, defined + out * W);
      newly |= ready & ~d;
      v = (result & ready) | (v & ~ready);
      d |= ready;
      Force(group, out, v, d);
      StoreLanes<W>(values + out * W, v);
      StoreLanes<W>(defined + out * W, d);
    }
  }
  Word before;
  LoadLanes<W>(before, newly_words);
  before |= newly;
  StoreLanes<W>(newly_words, before);
}

// What one fault's propagation by patterns works on: the fault-free words
// of a block of vectors, and the faulty words of the signals it changed.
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
  Group& faulty;
  std::vector<std::uint8_t>& changed;  // per word
  std::vector<std::uint64_t>& queued;  // a bit per gate of the program: due
  std::vector<std::uint32_t>& touched;
};

// The gates due, in list order: a bit per gate, taken lowest first. Every
// gate due comes after the one being evaluated (readers come after their
// drivers), so the search only moves forward.
class GateQueue {
 public:
  explicit GateQueue(std::vector<std::uint64_t>& bits) : bits_(bits) {}
  void Push(std::uint32_t gate) {
    bits_[gate / 64] |= std::uint64_t{1} << (gate % 64);
    if (gate / 64 < at_) at_ = gate / 64;
  }
  // The lowest gate due, taken off; false when none is.
  bool Pop(std::uint32_t& gate) {
    while (at_ < bits_.size() && bits_[at_] == 0) ++at_;
    if (at_ == bits_.size()) return false;
    const int bit = __builtin_ctzll(bits_[at_]);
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
  const Word differ = (((v ^ fv) & d) | (d ^ fd)) & lanes;
  std::uint64_t any = 0;
  for (std::size_t w = 0; w < W; ++w) any |= differ[w];
  if (any == 0) return;
  StoreLanes<W>(&c.faulty.value[signal * W], v);
  StoreLanes<W>(&c.faulty.defined[signal * W], d);
  c.changed[signal] = 1;
  c.touched.push_back(signal);
  for (std::uint32_t reader : c.readers[signal]) {
    queue.Push(reader);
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
  const std::uint32_t stem = site.word < signals ? site.word : kNone;
  if (stem != kNone) {
    StoreFaulty(c, stem, stuck, ~Word{}, lanes, queue);
  } else if (c.branch_gate[site.word] != kNone) {  // kNone: a gate that stores nothing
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
      if (branch.word == site.word) v = stuck, d = ~Word{};
      StoreLanes<W>(values + branch.word * W, v);
      StoreLanes<W>(defined + branch.word * W, d);
    }
    Word ready = lanes;
    for (std::uint32_t i = gate.operands_begin; i < gate.operands_end; ++i) {
      const std::uint32_t operand = c.program.operands[i];
      if (operand < signals && !c.changed[operand]) {
        std::memcpy(values + operand * W, &c.vectors.value[operand * W], sizeof(Word));
        std::memcpy(defined + operand * W, &c.vectors.defined[operand * W], sizeof(Word));
      }
      Word d;
      LoadLanes<W>(d, defined + operand * W);
      ready &= d;
    }
    RunSteps(c.program, gate, values);
    Word result;
    LoadLanes<W>(result, values + c.program.result * W);
    for (std::uint32_t p = gate.outputs_begin; p < gate.outputs_end; ++p) {
      const std::uint32_t out = c.network.pins[p];
      if (out == stem) continue;
      // Where the gate waits, its output keeps the value it started with:
      // the vector's for an input name.
      Word start_v = c.initial[out] == 1 ? ~Word{} : Word{};
      Word start_d = c.initial[out] == kUndefined ? Word{} : ~Word{};
      if (c.is_input[out]) {
        LoadLanes<W>(start_v, &c.set.value[out * W]);
        LoadLanes<W>(start_d, &c.set.defined[out * W]);
      }
      StoreFaulty(c, out, (result & ready) | (start_v & ~ready), ready | start_d, lanes, queue);
    }
  }
}

class Simulation {
 public:
  Simulation(NetworkTables& tables, const std::vector<Fault>& faults, FaultSimulationResult& result)
      : network_(CompileNetwork(tables)), result_(result) {
    result_.outcomes.assign(faults.size(), {});
    std::unordered_map<std::string_view, std::uint32_t> signal_of;
    for (std::uint32_t s = 0; s < network_.signal_count(); ++s) signal_of[network_.names[s]] = s;
    // Gate numbers of the list to compiled gates (those of a known type).
    std::vector<std::uint32_t> compiled_gate;
    std::uint32_t known = 0;
    for (const GateRecord& gate : tables.GateList) {
      compiled_gate.push_back(FindGateType(GateTypeText(gate)) ? known++ : kNone);
    }
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> branch_words;
    std::uint32_t next_word = static_cast<std::uint32_t>(network_.signal_count()) + 4;
    sites_.resize(faults.size());
    for (std::size_t f = 0; f < faults.size(); ++f) {
      const Fault& fault = faults[f];
      sites_[f].stuck = fault.stuck;
      const auto signal = signal_of.find(fault.signal);
      if (signal == signal_of.end()) continue;
      if (fault.gate == 0) {
        sites_[f].word = signal->second;
        continue;
      }
      if (fault.gate > compiled_gate.size() || compiled_gate[fault.gate - 1] == kNone) continue;
      const auto [at, added] =
          branch_words.emplace(std::pair(compiled_gate[fault.gate - 1], signal->second), next_word);
      if (added) ++next_word;
      sites_[f].word = at->second;
    }
    program_ = BuildProgram(network_, branch_words, next_word);
    initial_ = InitialValues(network_);
    PreparePatterns();
    fault_free_ = initial_;
    // With patterns the groups are built when a vector needs them.
    groups_stale_ = patterns_;
    for (std::size_t first = 0; !patterns_ && first < faults.size(); first += kGroupLanes) {
      std::vector<std::uint32_t> lanes;
      for (std::size_t f = first; f < std::min(faults.size(), first + kGroupLanes); ++f) {
        lanes.push_back(static_cast<std::uint32_t>(f));
      }
      groups_.push_back(NewGroup(lanes));
    }
  }

  void Run(TextInput& in, const FaultSimulationOptions& options) {
    progress_ = &options.progress;
    stop_ = options.stop;
    const std::size_t inputs = network_.input_signals.size();
    const std::size_t outputs = network_.output_signals.size();
    std::vector<std::int8_t> chunk_inputs, chunk_outputs;
    told_ = std::chrono::steady_clock::now();
    in.StopWhen(options.stop);
    while (!in.AtEnd()) {
      // A chunk of vectors and their fault-free outputs.
      chunk_inputs.clear();
      chunk_outputs.clear();
      std::size_t count = 0;
      defined_.clear();
      while (count < std::max<std::size_t>(options.chunk_vectors, 1) && !in.AtEnd()) {
        int c = in.Get();
        bool all_defined = true;
        for (std::size_t i = 0; i < inputs; ++i) {
          const std::int8_t value =
              c == kEndOfFile ? kUndefined : ValueOfCharacter(static_cast<unsigned char>(c));
          all_defined = all_defined && value != kUndefined;
          chunk_inputs.push_back(value);
          c = in.Get();
        }
        defined_.push_back(all_defined);
        ++count;
      }
      if (options.stop && *options.stop) {
        result_.stopped = true;
        return;
      }
      // Stretches of 0/1 vectors by patterns, the others by parallel faults.
      for (std::size_t first = 0; first < count;) {
        std::size_t end = first;
        while (end < count && patterns_ && defined_[end]) ++end;
        if (end > first) {
          RunPatternStretch(chunk_inputs.data() + first * inputs, end - first, inputs,
                            result_.vectors + first);
          result_.pattern_vectors += end - first;
        } else {
          while (end < count && !(patterns_ && defined_[end])) ++end;
          RunFaultStretch(chunk_inputs.data() + first * inputs, end - first, inputs, outputs,
                          result_.vectors + first, chunk_outputs);
        }
        first = end;
        if (stopping_) {
          result_.vectors = stopped_at_;
          result_.stopped = true;
          return;
        }
      }
      result_.vectors += count;
      Tell(result_.vectors);
    }
  }

 private:
  // Parallel-pattern single-fault: in a network in driving order where
  // every signal has at most one driver, a vector whose characters are all 0 or 1 leaves every
  // signal as one pass from the values before the run gives (a gate ready now is ready in every
  // such vector; one that is not keeps the value it started with, or the vector's for an input
  // name). Such vectors then go 512 at a time, fault-free once, and each fault recomputes only the
  // gates its changes reach.
  void PreparePatterns() {
    const std::size_t signals = network_.signal_count();
    std::vector<std::uint32_t> drivers(signals, 0), last_driver(signals, kNone);
    is_input_.assign(signals, false);
    for (std::uint32_t s : network_.input_signals) is_input_[s] = true;
    patterns_ = true;
    for (std::uint32_t g = 0; g < network_.gate_count(); ++g) {
      for (std::uint32_t p = network_.out_begin[g]; p < network_.pin_begin[g + 1]; ++p) {
        const std::uint32_t out = network_.pins[p];
        if (++drivers[out] > 1) patterns_ = false;
        last_driver[out] = g;
      }
    }
    // No gate reads a signal that it or a later gate drives.
    for (std::uint32_t g = 0; g < network_.gate_count() && patterns_; ++g) {
      for (std::uint32_t p = network_.pin_begin[g]; p < network_.out_begin[g]; ++p) {
        const std::uint32_t driver = last_driver[network_.pins[p]];
        if (driver != kNone && driver >= g) patterns_ = false;
      }
    }
    if (!patterns_) return;
    readers_.assign(program_.words, {});
    branch_gate_.assign(program_.words, kNone);
    for (std::uint32_t p = 0; p < program_.gates.size(); ++p) {
      const FaultProgram::Gate& gate = program_.gates[p];
      for (std::uint32_t i = gate.branches_begin; i < gate.branches_end; ++i) {
        branch_gate_[program_.branches[i].word] = p;
        readers_[program_.branches[i].signal].push_back(p);
      }
      for (std::uint32_t i = gate.operands_begin; i < gate.operands_end; ++i) {
        if (program_.operands[i] < signals) readers_[program_.operands[i]].push_back(p);
      }
    }
    vectors_ = NewGroup({});
    set_ = NewGroup({});
    faulty_ = NewGroup({});
    changed_.assign(program_.words, 0);
    queued_.assign((program_.gates.size() + 63) / 64, 0);
  }

  // `count` vectors after the first `before` of the file, by patterns.
  void RunPatternStretch(const std::int8_t* chunk_inputs, std::size_t count, std::size_t inputs,
                         std::uint64_t before) {
    for (std::size_t first = 0; first < count; first += kGroupLanes) {
      RunPatternBlock(chunk_inputs + first * inputs, std::min(kGroupLanes, count - first), inputs,
                      before + first + 1);
      Tell(before + std::min(count, first + kGroupLanes));
      if (StopAt(before + std::min(count, first + kGroupLanes))) return;
    }
    last_vector_.assign(chunk_inputs + (count - 1) * inputs, chunk_inputs + count * inputs);
    groups_stale_ = true;
  }

  void RunPatternBlock(const std::int8_t* vectors, std::size_t count, std::size_t inputs,
                       std::uint64_t first_vector) {
    Group& group = vectors_;
    for (std::size_t s = 0; s < network_.signal_count(); ++s) {
      std::fill_n(group.value.begin() + s * W, W, initial_[s] == 1 ? kAllLanes : 0);
      std::fill_n(group.defined.begin() + s * W, W, initial_[s] == kUndefined ? 0 : kAllLanes);
    }
    for (std::size_t i = 0; i < inputs; ++i) {
      std::uint64_t* words = &group.value[network_.input_signals[i] * W];
      std::fill_n(words, W, 0);
      for (std::size_t lane = 0; lane < count; ++lane) {
        words[lane / 64] |= static_cast<std::uint64_t>(vectors[lane * inputs + i] == 1)
                            << (lane % 64);
      }
      std::fill_n(&group.defined[network_.input_signals[i] * W], W, kAllLanes);
    }
    std::uint64_t lanes[W] = {};
    for (std::size_t lane = 0; lane < count; ++lane) lanes[lane / 64] |= 1ull << (lane % 64);
    std::uint64_t newly[W] = {};
    for (std::uint32_t s : network_.input_signals) {
      std::copy_n(&group.value[s * W], W, &set_.value[s * W]);
      std::copy_n(&group.defined[s * W], W, &set_.defined[s * W]);
    }
    RunPass(program_, network_.pins.data(), group, lanes, newly);
    Word mask;
    LoadLanes<W>(mask, lanes);
    for (std::size_t f = 0; f < sites_.size(); ++f) {
      if (result_.outcomes[f].status == FaultStatus::kDetected || sites_[f].word == kNone) continue;
      SimulateOneFault(f, mask, first_vector);
    }
  }

  void SimulateOneFault(std::size_t f, const Word& lanes, std::uint64_t first_vector) {
    PatternFault context{program_, network_,  initial_, readers_, branch_gate_, vectors_,
                         set_,     is_input_, faulty_,  changed_, queued_,      touched_};
    std::uint64_t lane_words[W];
    StoreLanes<W>(lane_words, lanes);
    touched_.clear();
    Propagate(context, sites_[f], lane_words);
    Word detected{}, possible{};
    for (std::uint32_t s : network_.output_signals) {
      if (!changed_[s]) continue;
      Word v, d, fv, fd;
      LoadLanes<W>(v, &faulty_.value[s * W]);
      LoadLanes<W>(d, &faulty_.defined[s * W]);
      LoadLanes<W>(fv, &vectors_.value[s * W]);
      LoadLanes<W>(fd, &vectors_.defined[s * W]);
      detected |= d & fd & (v ^ fv);
      possible |= d ^ fd;
    }
    for (std::uint32_t s : touched_) changed_[s] = 0;
    detected &= lanes;
    possible &= lanes;
    FaultOutcome& outcome = result_.outcomes[f];
    for (std::size_t w = 0; w < W; ++w) {
      if (detected[w]) {
        outcome = {FaultStatus::kDetected, first_vector + w * 64 + __builtin_ctzll(detected[w])};
        return;
      }
    }
    if (outcome.status != FaultStatus::kUndetected) return;
    for (std::size_t w = 0; w < W; ++w) {
      if (possible[w]) {
        outcome = {FaultStatus::kPossiblyDetected,
                   first_vector + w * 64 + __builtin_ctzll(possible[w])};
        return;
      }
    }
  }

  // After vectors that went by patterns, the groups take up the values the
  // last of them left: one vector from the values before the run, as above.
  void Rebuild(std::size_t inputs) {
    groups_stale_ = false;
    fault_free_ = initial_;
    if (!last_vector_.empty()) {
      for (std::size_t i = 0; i < inputs; ++i) {
        fault_free_[network_.input_signals[i]] = last_vector_[i];
      }
      EvaluateCompiled(network_, fault_free_);
    }
    std::vector<Group> rebuilt;
    std::vector<std::uint32_t> lanes;
    for (std::uint32_t f = 0; f < sites_.size(); ++f) {
      if (result_.outcomes[f].status == FaultStatus::kDetected) continue;
      lanes.push_back(f);
      if (lanes.size() == kGroupLanes) rebuilt.push_back(NewGroup(lanes)), lanes.clear();
    }
    if (!lanes.empty()) rebuilt.push_back(NewGroup(lanes));
    groups_ = std::move(rebuilt);
    if (last_vector_.empty()) return;
    for (Group& group : groups_) RunVector(group, last_vector_.data(), inputs);
  }

  // Tells the progress sink how far the simulation is, at most every
  // tenth of a second; `vectors` have been read.
  void Tell(std::uint64_t vectors) {
    if (!*progress_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - told_ < std::chrono::milliseconds(100)) return;
    told_ = now;
    FaultSimulationProgress progress = Progress();
    progress.vectors = vectors;
    (*progress_)(progress);
  }

  // A signal stops the simulation within a few vectors, not a chunk: c6288
  // with undefined characters takes seconds per chunk. True once stopped,
  // with the vectors whose outcomes are in.
  bool StopAt(std::uint64_t vectors) {
    if (!stopping_ && stop_ && *stop_) {
      stopping_ = true;
      stopped_at_ = vectors;
    }
    return stopping_;
  }

  FaultSimulationProgress Progress() const {
    FaultSimulationProgress progress;
    progress.vectors = result_.vectors;
    for (const FaultOutcome& outcome : result_.outcomes) {
      if (outcome.status == FaultStatus::kDetected) ++progress.faults_detected;
    }
    progress.faults_done = progress.faults_detected;
    return progress;
  }

  Group NewGroup(const std::vector<std::uint32_t>& lanes) {
    Group group;
    const std::size_t words = program_.words;
    group.value.assign(words * W, 0);
    group.defined.assign(words * W, kAllLanes);
    group.force_at.assign(words, kNone);
    group.lane_fault.assign(kGroupLanes, kNone);
    for (std::size_t s = 0; s < network_.signal_count(); ++s) {
      // A name not yet entered is never read; as defined, a store into it is
      // no progress, as in the literal evaluation.
      const std::int8_t v = initial_[s];
      std::fill_n(group.value.begin() + s * W, W, v == 1 ? kAllLanes : 0);
      std::fill_n(group.defined.begin() + s * W, W, v == kUndefined ? 0 : kAllLanes);
    }
    std::fill_n(group.value.begin() + program_.ones * W, W, kAllLanes);
    for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
      const std::uint32_t f = lanes[lane];
      group.lane_fault[lane] = f;
      group.live[lane / 64] |= std::uint64_t{1} << (lane % 64);
      const FaultSite& site = sites_[f];
      if (site.word == kNone) continue;
      if (group.force_at[site.word] == kNone) {
        group.force_at[site.word] = static_cast<std::uint32_t>(group.force0.size() / W);
        group.force0.resize(group.force0.size() + W, 0);
        group.force1.resize(group.force1.size() + W, 0);
      }
      const std::size_t at = group.force_at[site.word] * W + lane / 64;
      (site.stuck == 1 ? group.force1 : group.force0)[at] |= std::uint64_t{1} << (lane % 64);
    }
    // A stem fault holds its signal from the start.
    for (std::size_t s = 0; s < network_.signal_count(); ++s) {
      Word v, d;
      LoadLanes<W>(v, &group.value[s * W]);
      LoadLanes<W>(d, &group.defined[s * W]);
      Force(group, static_cast<std::uint32_t>(s), v, d);
      StoreLanes<W>(&group.value[s * W], v);
      StoreLanes<W>(&group.defined[s * W], d);
    }
    return group;
  }

  // Sets one vector's values in every lane and runs passes lane by lane.
  void RunVector(Group& group, const std::int8_t* vector, std::size_t inputs) {
    for (std::size_t i = 0; i < inputs; ++i) {
      const std::uint32_t s = network_.input_signals[i];
      Word v, d;
      for (std::size_t w = 0; w < W; ++w) {
        v[w] = vector[i] == 1 ? kAllLanes : 0;
        d[w] = vector[i] == kUndefined ? 0 : kAllLanes;
      }
      Force(group, s, v, d);
      StoreLanes<W>(&group.value[s * W], v);
      StoreLanes<W>(&group.defined[s * W], d);
    }
    std::uint64_t active[W];
    std::copy_n(group.live, W, active);
    for (;;) {
      std::uint64_t newly[W] = {};
      RunPass(program_, network_.pins.data(), group, active, newly);
      std::uint64_t any = 0;
      for (std::size_t w = 0; w < W; ++w) {
        std::uint64_t all_defined = kAllLanes;
        for (std::uint32_t o : network_.output_signals) all_defined &= group.defined[o * W + w];
        active[w] &= newly[w] & ~all_defined;
        any |= active[w];
      }
      if (any == 0) break;
    }
  }

  // `count` vectors after the first `before` of the file, by parallel
  // faults, against the fault-free outputs.
  void RunFaultStretch(const std::int8_t* chunk_inputs, std::size_t count, std::size_t inputs,
                       std::size_t outputs, std::uint64_t before,
                       std::vector<std::int8_t>& fault_free_outputs) {
    if (groups_stale_) Rebuild(inputs);
    fault_free_outputs.clear();
    for (std::size_t k = 0; k < count; ++k) {
      const std::int8_t* vector = chunk_inputs + k * inputs;
      for (std::size_t i = 0; i < inputs; ++i) fault_free_[network_.input_signals[i]] = vector[i];
      EvaluateCompiled(network_, fault_free_);
      for (std::uint32_t o : network_.output_signals) fault_free_outputs.push_back(fault_free_[o]);
    }
    // A few vectors at a time, so that the faults still to simulate move
    // into fewer groups soon after the others are detected.
    constexpr std::size_t kBetweenRepacks = 64;
    for (std::size_t first = 0; first < count; first += kBetweenRepacks) {
      const std::size_t n = std::min(kBetweenRepacks, count - first);
      for (Group& group : groups_) {
        RunChunk(group, chunk_inputs + first * inputs, fault_free_outputs.data() + first * outputs,
                 n, inputs, outputs, before + first);
      }
      Repack();
      Tell(before + first + n);
      if (StopAt(before + first + n)) return;
    }
  }

  // Moves the lanes of faults not yet detected, with their values, into as
  // few groups as they fit, when that saves a group.
  void Repack() {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> live;  // group, lane
    for (std::uint32_t g = 0; g < groups_.size(); ++g) {
      for (std::uint32_t lane = 0; lane < kGroupLanes; ++lane) {
        if ((groups_[g].live[lane / 64] >> (lane % 64)) & 1) live.emplace_back(g, lane);
      }
    }
    const std::size_t needed = (live.size() + kGroupLanes - 1) / kGroupLanes;
    if (needed >= groups_.size()) return;
    std::vector<Group> packed;
    for (std::size_t first = 0; first < live.size(); first += kGroupLanes) {
      const std::size_t end = std::min(live.size(), first + kGroupLanes);
      std::vector<std::uint32_t> faults;
      for (std::size_t k = first; k < end; ++k) {
        faults.push_back(groups_[live[k].first].lane_fault[live[k].second]);
      }
      Group group = NewGroup(faults);
      for (std::size_t word = 0; word < program_.words; ++word) {
        for (std::size_t k = first; k < end; ++k) {
          const Group& from = groups_[live[k].first];
          const std::size_t at = word * W + live[k].second / 64, shift = live[k].second % 64;
          const std::size_t lane = k - first, to = word * W + lane / 64;
          const std::uint64_t bit = std::uint64_t{1} << (lane % 64);
          group.value[to] = (group.value[to] & ~bit) | (((from.value[at] >> shift) & 1) * bit);
          group.defined[to] =
              (group.defined[to] & ~bit) | (((from.defined[at] >> shift) & 1) * bit);
        }
      }
      packed.push_back(std::move(group));
    }
    groups_ = std::move(packed);
  }

  void RunChunk(Group& group, const std::int8_t* chunk_inputs, const std::int8_t* chunk_outputs,
                std::size_t count, std::size_t inputs, std::size_t outputs, std::uint64_t before) {
    for (std::size_t k = 0; k < count; ++k) {
      bool any_live = false;
      for (std::size_t w = 0; w < W; ++w) any_live |= group.live[w] != 0;
      if (!any_live) return;
      RunVector(group, chunk_inputs + k * inputs, inputs);
      Compare(group, chunk_outputs + k * outputs, before + k + 1);
    }
  }

  void Compare(Group& group, const std::int8_t* fault_free, std::uint64_t vector) {
    for (std::size_t w = 0; w < W; ++w) {
      if (group.live[w] == 0) continue;
      std::uint64_t detected = 0, possible = 0;
      for (std::size_t o = 0; o < network_.output_signals.size(); ++o) {
        const std::uint32_t s = network_.output_signals[o];
        const std::uint64_t v = group.value[s * W + w], d = group.defined[s * W + w];
        if (fault_free[o] == kUndefined) {
          possible |= d;
        } else {
          detected |= d & (v ^ (fault_free[o] == 1 ? kAllLanes : 0));
          possible |= ~d;
        }
      }
      detected &= group.live[w];
      possible &= group.live[w] & ~detected;
      for (std::uint64_t bits = detected; bits != 0; bits &= bits - 1) {
        const std::uint32_t f = group.lane_fault[w * 64 + __builtin_ctzll(bits)];
        result_.outcomes[f] = {FaultStatus::kDetected, vector};
      }
      group.live[w] &= ~detected;
      for (std::uint64_t bits = possible; bits != 0; bits &= bits - 1) {
        const std::uint32_t f = group.lane_fault[w * 64 + __builtin_ctzll(bits)];
        if (result_.outcomes[f].status == FaultStatus::kUndetected) {
          result_.outcomes[f] = {FaultStatus::kPossiblyDetected, vector};
        }
      }
    }
  }

  CompiledNetwork network_;
  FaultSimulationResult& result_;
  std::vector<FaultSite> sites_;
  FaultProgram program_;
  std::vector<std::int8_t> initial_, fault_free_;
  std::vector<Group> groups_;
  // Parallel-pattern single-fault (PreparePatterns()).
  bool patterns_ = false;
  bool groups_stale_ = false;  // vectors went by patterns since the groups ran
  std::vector<std::int8_t> last_vector_;
  std::vector<std::vector<std::uint32_t>> readers_;  // per signal: gates of the program
  std::vector<std::uint32_t> branch_gate_;           // per branch word: its gate
  Group vectors_, set_, faulty_;  // fault-free lanes of vectors, as set, one fault's words
  std::vector<bool> is_input_;
  std::vector<bool> defined_;  // per vector of the chunk: every character 0 or 1
  const std::function<void(const FaultSimulationProgress&)>* progress_ = nullptr;
  std::chrono::steady_clock::time_point told_;
  const volatile std::sig_atomic_t* stop_ = nullptr;
  bool stopping_ = false;
  std::uint64_t stopped_at_ = 0;       // once stopping: the vectors simulated
  std::vector<std::uint8_t> changed_;  // per word: the faulty words differ
  std::vector<std::uint64_t> queued_;  // a bit per gate of the program
  std::vector<std::uint32_t> touched_;
};

}  // namespace

FaultSimulationResult SimulateFaults(NetworkTables& tables, TextInput& in,
                                     const std::vector<Fault>& faults,
                                     const FaultSimulationOptions& options) {
  FaultSimulationResult result;
  Simulation simulation(tables, faults, result);
  simulation.Run(in, options);
  return result;
}

}  // namespace gatesim
