// What both ways of the fault simulator (parallel_fault_simulator.h) work on:
// the network compiled into two-operand steps as fault lanes run them, each
// fault's site, and groups of up to 512 faulty copies side by side, one per
// lane of the engine's words, each with its values and definedness.
//
// A caller may rely on: a group's words hold, per program word, W words of
// values and W of definedness (a lane's bit in each); NewGroup() starts
// every lane from the values the tables held before the run, with each
// lane's stem fault already holding its signal; RunSteps() and Force() are
// inlined into the caller's loops.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/compiled_network.h"
#include "engine/lane_words.h"
#include "faults/fault.h"
#include "network/network_tables.h"

namespace gatesim::fault_lanes {

inline constexpr std::size_t W = kMaxWords;  // words per signal: 512 faults a group
inline constexpr std::size_t kGroupLanes = 64 * W;
inline constexpr std::uint32_t kNone = UINT32_MAX;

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
  std::vector<Gate> gates;  // those that store something, in list order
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

// What both ways share, fixed once built.
struct FaultLanes {
  CompiledNetwork network;
  FaultProgram program;
  std::vector<FaultSite> sites;      // per fault of the list
  std::vector<std::int8_t> initial;  // the values before the run (InitialValues())
};

// Compiles the tables (which must not change while it is used) and finds
// each fault's site.
FaultLanes BuildFaultLanes(NetworkTables& tables, const std::vector<Fault>& faults);

// Up to 512 faults, one per lane, with their values and definedness.
struct Group {
  std::vector<std::uint64_t> value, defined;  // W words per program word
  std::vector<std::uint32_t> force_at;        // per program word: index into forces, or kNone
  std::vector<std::uint64_t> force0, force1;  // W words per force
  std::vector<std::uint32_t> lane_fault;      // per lane: fault index or kNone
  std::uint64_t live[W] = {};                 // lanes still to simulate
};

// A group of the faults `lanes` (indices into the list), lane by lane;
// with none, a group of fault-free lanes.
Group NewGroup(const FaultLanes& lanes, const std::vector<std::uint32_t>& faults);

// One pass over every gate in the lanes of `active` (W words), each lane
// by the literal rules with its fault forced; ors the lanes where a signal
// went from undefined to defined into `newly` (W words).
void RunPass(const FaultProgram& program, const std::uint32_t* pins, Group& group,
             const std::uint64_t* active, std::uint64_t* newly);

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

// Holds the lanes whose fault forces `word` at their value.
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

}  // namespace gatesim::fault_lanes
