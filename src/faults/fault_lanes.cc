/*
 * Prepares the network for simulation with one fault per bit lane and runs single passes over it.
 * BuildFaultLanes() compiles the tables, finds the program word each fault forces, and lowers the
 * gates so that a faulted gate input is read from its own word. NewGroup() then lays out values,
 * definedness and force masks for a set of faults, and RunPass() applies the gates to that group
 * in place. The word numbering ties these together: signals first, four helper words next, branch
 * words last.
 */
#include "faults/fault_lanes.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/gate_lowering.h"
#include "network/gate_types.h"

namespace gatesim::fault_lanes {
namespace {

using BranchWords = std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t>;

FaultProgram BuildProgram(const CompiledNetwork& net, const BranchWords& branch_words,
                          std::size_t words) {
  FaultProgram program;
  const auto signals = static_cast<std::uint32_t>(net.signal_count());
  // These four numbers directly follow the signals, and FindSites() numbers branch words from
  // signals + 4, so the two must change together.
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
      // Replacing the input before the operands and steps are made lets both readiness and value
      // come from the branch word, while gates without that branch keep reading the signal. An
      // input listed twice gets two entries that fill the same word.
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

// Each fault's site; a branch fault gets a word of its own per (gate,
// signal), after the signals and the program's four words.
std::size_t FindSites(const NetworkTables& tables, const CompiledNetwork& network,
                      const std::vector<Fault>& faults, std::vector<FaultSite>& sites,
                      BranchWords& branch_words) {
  std::unordered_map<std::string_view, std::uint32_t> signal_of;
  for (std::uint32_t s = 0; s < network.signal_count(); ++s) signal_of[network.names[s]] = s;
  // Gate numbers of the list to compiled gates (those of a known type).
  std::vector<std::uint32_t> compiled_gate;
  std::uint32_t known = 0;
  for (const GateRecord& gate : tables.GateList) {
    // Types known, unknown, known give 0, kNone, 1, so a fault's gate number minus one finds the
    // compiled gate.
    compiled_gate.push_back(FindGateType(GateTypeText(gate)) ? known++ : kNone);
  }
  std::uint32_t next_word = static_cast<std::uint32_t>(network.signal_count()) + 4;
  sites.assign(faults.size(), {});
  for (std::size_t f = 0; f < faults.size(); ++f) {
    const Fault& fault = faults[f];
    sites[f].stuck = fault.stuck;
    const auto signal = signal_of.find(fault.signal);
    // The word stays kNone, so this fault's lane runs like a fault-free one.
    if (signal == signal_of.end()) continue;
    if (fault.gate == 0) {
      sites[f].word = signal->second;
      continue;
    }
    if (fault.gate > compiled_gate.size() || compiled_gate[fault.gate - 1] == kNone) continue;
    // Both stuck values of one gate input share a word: the second emplace returns the existing
    // entry and next_word stays. Their lanes differ in the force masks.
    const auto [at, added] =
        branch_words.emplace(std::pair(compiled_gate[fault.gate - 1], signal->second), next_word);
    if (added) ++next_word;
    sites[f].word = at->second;
  }
  return next_word;
}

}  // namespace

// The order matters: sites refer to compiled gate and signal numbers, and the program needs the
// complete branch words and the final word count.
FaultLanes BuildFaultLanes(NetworkTables& tables, const std::vector<Fault>& faults) {
  FaultLanes lanes;
  lanes.network = CompileNetwork(tables);
  BranchWords branch_words;
  const std::size_t words = FindSites(tables, lanes.network, faults, lanes.sites, branch_words);
  lanes.program = BuildProgram(lanes.network, branch_words, words);
  lanes.initial = InitialValues(lanes.network);
  return lanes;
}

GATESIM_TARGET_CLONES
void RunPass(const FaultProgram& program, const std::uint32_t* pins, Group& group,
             const std::uint64_t* active_words, std::uint64_t* newly_words) {
  std::uint64_t* values = group.value.data();
  std::uint64_t* defined = group.defined.data();
  Word active, newly{};
  LoadLanes<W>(active, active_words);
  for (const FaultProgram::Gate& gate : program.gates) {
    // Refilled on each pass and not earlier, because a gate before this one may just have changed
    // the signal. Forcing also marks the lane defined, so the gate can be ready there while the
    // signal itself is undefined.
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
    // Computes all lanes, even those with undefined operands; ready masks the result below.
    RunSteps(program, gate, values);
    Word result;
    LoadLanes<W>(result, values + program.result * W);
    for (std::uint32_t p = gate.outputs_begin; p < gate.outputs_end; ++p) {
      const std::uint32_t out = pins[p];
      Word v, d;
      LoadLanes<W>(v, values + out * W);
      LoadLanes<W>(d, defined + out * W);
      // Taken before d is updated. In a lane whose stem fault holds this signal it is already
      // defined, so it never counts as progress.
      newly |= ready & ~d;
      v = (result & ready) | (v & ~ready);
      d |= ready;
      // Comes after the merge, so that a driver cannot overwrite a stem fault.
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

Group NewGroup(const FaultLanes& lanes, const std::vector<std::uint32_t>& faults) {
  Group group;
  const std::size_t words = lanes.program.words, signals = lanes.network.signal_count();
  group.value.assign(words * W, 0);
  group.defined.assign(words * W, kAllLanes);
  group.force_at.assign(words, kNone);
  group.lane_fault.assign(kGroupLanes, kNone);
  for (std::size_t s = 0; s < signals; ++s) {
    // A name not yet entered is never read; as defined, a store into it is
    // no progress, as in the literal evaluation.
    const std::int8_t v = lanes.initial[s];
    std::fill_n(group.value.begin() + s * W, W, v == 1 ? kAllLanes : 0);
    std::fill_n(group.defined.begin() + s * W, W, v == kUndefined ? 0 : kAllLanes);
  }
  std::fill_n(group.value.begin() + lanes.program.ones * W, W, kAllLanes);
  for (std::size_t lane = 0; lane < faults.size(); ++lane) {
    const std::uint32_t f = faults[lane];
    group.lane_fault[lane] = f;
    // Set before the kNone test, so a fault that forces nothing still runs and gets compared.
    group.live[lane / 64] |= std::uint64_t{1} << (lane % 64);
    const FaultSite& site = lanes.sites[f];
    if (site.word == kNone) continue;
    // The first fault on a word opens a row of W words in both force vectors, so one index serves
    // both. Lane 130 of row 1 is then bit 2 of word W + 2.
    if (group.force_at[site.word] == kNone) {
      group.force_at[site.word] = static_cast<std::uint32_t>(group.force0.size() / W);
      group.force0.resize(group.force0.size() + W, 0);
      group.force1.resize(group.force1.size() + W, 0);
    }
    const std::size_t at = group.force_at[site.word] * W + lane / 64;
    (site.stuck == 1 ? group.force1 : group.force0)[at] |= std::uint64_t{1} << (lane % 64);
  }
  // A stem fault holds its signal from the start.
  for (std::size_t s = 0; s < signals; ++s) {
    // Branch words need no force here, as RunPass() fills and forces them before their gate reads
    // them.
    Word v, d;
    LoadLanes<W>(v, &group.value[s * W]);
    LoadLanes<W>(d, &group.defined[s * W]);
    Force(group, static_cast<std::uint32_t>(s), v, d);
    StoreLanes<W>(&group.value[s * W], v);
    StoreLanes<W>(&group.defined[s * W], d);
  }
  return group;
}

}  // namespace gatesim::fault_lanes
