#include "prove/proof.h"

#include <algorithm>
#include <random>
#include <unordered_map>

#include "engine/compiled_network.h"
#include "prove/and_graph.h"
#include "prove/counterexample_table.h"
#include "prove/cube_shrink.h"
#include "prove/network_model.h"
#include "prove/sat_solver.h"
#include "prove/sweeper.h"
#include "tables/generated_tables.h"
#include "tables/network_ports.h"
#include "tables/table_test.h"

namespace gatesim::prove {
namespace {

// Merging two inner nodes is worth little more than this; the outputs get
// the caller's limit.
constexpr std::int64_t kSweepConflicts = 100;
constexpr std::size_t kMostCounterexamples = 4;
constexpr std::uint64_t kSampledRows = 1024;
constexpr std::size_t kSuspectsKept = 10;
constexpr std::size_t kExhaustiveCheckInputs = 10;

struct GraphAlgebra {
  using Value = Literal;
  AndGraph& graph;
  Literal Constant(bool one) const { return one ? kTrue : kFalse; }
  Literal And(Literal a, Literal b) { return graph.And(a, b); }
  Literal Or(Literal a, Literal b) { return graph.Or(a, b); }
  Literal Xor(Literal a, Literal b) { return graph.Xor(a, b); }
  Literal Not(Literal a) const { return prove::Not(a); }
};

// One compared output: its signal and value in either network.
struct OutputPair {
  std::string name;
  std::uint32_t net_signal = 0, ref_signal = 0;
  Static<Literal> net, ref;
};

// Everything one proof builds, kept together for its steps.
struct Work {
  Work(const ProofSetup& setup_in, ProofResult& result_in)
      : setup(setup_in),
        result(result_in),
        net(CompileNetwork(*setup_in.network)),
        ref(CompileNetwork(*setup_in.reference)),
        random(setup_in.seed) {}
  const ProofSetup& setup;
  ProofResult& result;
  CompiledNetwork net, ref;
  std::vector<std::uint32_t> net_numbers;
  std::unordered_map<std::string_view, std::uint32_t> input_index;
  AndGraph graph;
  std::vector<OutputPair> outputs;
  std::mt19937_64 random;
  // The differing pairs, each with a row where it differs (empty: the
  // output is undefined in one network only, so every row differs).
  std::vector<std::pair<std::size_t, std::vector<bool>>> differing;
};

std::optional<ProofError> CheckScope(Work& work) {
  work.net_numbers = CompiledGateNumbers(*work.setup.network);
  if (auto reason = OutOfScope(work.net, work.net_numbers)) return ProofError{true, false, *reason};
  if (auto reason = OutOfScope(work.ref, CompiledGateNumbers(*work.setup.reference))) {
    return ProofError{true, true, *reason};
  }
  return std::nullopt;
}

// Both networks into one graph over shared input nodes, and the output
// pairs by name.
void BuildGraph(Work& work) {
  std::unordered_map<std::string_view, Literal> literals;
  for (std::uint32_t i = 0; i < work.setup.inputs.size(); ++i) {
    work.input_index.emplace(work.setup.inputs[i], i);
    literals.emplace(work.setup.inputs[i], work.graph.NewInput(i));
  }
  GraphAlgebra algebra{work.graph};
  const auto net_values = EvaluateStatically(work.net, literals, algebra);
  const auto ref_values = EvaluateStatically(work.ref, literals, algebra);
  std::unordered_map<std::string_view, std::uint32_t> net_outputs, ref_outputs;
  for (std::uint32_t s : work.net.output_signals) net_outputs.emplace(work.net.names[s], s);
  for (std::uint32_t s : work.ref.output_signals) ref_outputs.emplace(work.ref.names[s], s);
  for (const std::string& name : DistinctNames(work.setup.reference->OutputNames)) {
    auto found = net_outputs.find(name);
    if (found == net_outputs.end()) continue;  // the caller checks the names first
    const std::uint32_t n = found->second, r = ref_outputs.at(name);
    work.outputs.push_back({name, n, r, net_values[n], ref_values[r]});
  }
  work.result.outputs = work.outputs.size();
}

}  // namespace

namespace {

// Each output pair: proved equal, shown different, or left open. Pairs
// that the simulation already shows different need no solver; once one
// pair differs the verdict stands, and the rest get only the sweep's limit.
void DecideOutputs(Work& work, Sweeper& sweeper) {
  std::vector<std::size_t> left;
  for (std::size_t i = 0; i < work.outputs.size(); ++i) {
    const OutputPair& pair = work.outputs[i];
    std::vector<bool> row;
    if (pair.net.defined != pair.ref.defined) {
      work.differing.emplace_back(i, std::vector<bool>());
    } else if (!pair.net.defined) {
      ++work.result.proved_equal;
    } else if (sweeper.SimulatedDifference(sweeper.Map(pair.net.value), sweeper.Map(pair.ref.value),
                                           row)) {
      work.differing.emplace_back(i, std::move(row));
    } else {
      left.push_back(i);
    }
  }
  for (std::size_t i : left) {
    const OutputPair& pair = work.outputs[i];
    const std::int64_t limit = work.differing.empty()
                                   ? work.setup.conflict_limit
                                   : std::min(work.setup.conflict_limit, kSweepConflicts);
    std::vector<bool> row;
    const SatResult result =
        sweeper.Differ(sweeper.Map(pair.net.value), sweeper.Map(pair.ref.value), limit, &row);
    if (result == SatResult::kUnsatisfiable) ++work.result.proved_equal;
    if (result == SatResult::kSatisfiable) work.differing.emplace_back(i, std::move(row));
    if (result == SatResult::kUnknown) work.result.open.push_back(pair.name);
  }
  work.result.differing = work.differing.size();
  std::sort(work.differing.begin(), work.differing.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
}

bool Covers(const std::vector<std::int8_t>& wide, const std::vector<std::int8_t>& narrow) {
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] != kFree && wide[i] != narrow[i]) return false;
  }
  return true;
}

// 1 in the rows where some output defined in both networks differs.
Literal AnyDifference(Work& work, Sweeper& sweeper) {
  AndGraph& swept = sweeper.swept();
  Literal any = kFalse;
  for (const OutputPair& pair : work.outputs) {
    if (!pair.net.defined || !pair.ref.defined) continue;
    any = swept.Or(any, swept.Xor(sweeper.Map(pair.net.value), sweeper.Map(pair.ref.value)));
  }
  return any;
}

// A cube for each of the first few differing outputs, widened from the
// row found for it as long as some output still differs in every row
// (the same cube once), with an example row: its free inputs drawn at
// random.
void MakeCounterexamples(Work& work, Sweeper& sweeper) {
  const std::size_t count = work.setup.inputs.size();
  const Literal any = AnyDifference(work, sweeper);
  for (const auto& [index, row] : work.differing) {
    if (work.result.counterexamples.size() == kMostCounterexamples) break;
    CounterexampleRow made;
    made.output = work.outputs[index].name;
    if (row.empty()) {
      made.values.assign(count, 0);
      std::fill_n(made.values.begin(), std::min(count, kMostFreeInputs), kFree);
    } else {
      made.values = ShrinkCounterexample(sweeper, any, row, kMostFreeInputs, kSweepConflicts);
    }
    // A cube inside an earlier one tells nothing new.
    auto& made_ones = work.result.counterexamples;
    if (std::any_of(made_ones.begin(), made_ones.end(), [&](const CounterexampleRow& other) {
          return Covers(other.values, made.values);
        })) {
      continue;
    }
    for (std::int8_t value : made.values) {
      made.example.push_back(value == kFree ? (work.random() & 1U) != 0 : value == 1);
    }
    made_ones.push_back(std::move(made));
  }
}

// Rows for weighing suspects: the simulated ones, then from each
// counterexample a word of its rows and words of its neighbours (one input
// that matters flipped in each row). Random rows seldom reach the gates
// where a difference hides; the neighbours do, and most of them pass, so
// they tell which gates may change there without breaking anything.
std::vector<std::vector<std::uint64_t>> SuspectRows(Work& work, const Sweeper& sweeper) {
  constexpr std::size_t kWords = 8;
  constexpr int kNeighbourWords = 3;
  const auto& words = sweeper.input_words();
  std::vector<std::vector<std::uint64_t>> rows(words.begin(),
                                               words.begin() + std::min(kWords, words.size()));
  for (const CounterexampleRow& cube : work.result.counterexamples) {
    std::vector<std::size_t> fixed;
    for (std::size_t i = 0; i < cube.values.size(); ++i) {
      if (cube.values[i] != kFree) fixed.push_back(i);
    }
    for (int w = 0; w <= (fixed.empty() ? 0 : kNeighbourWords); ++w) {
      std::vector<std::uint64_t> word(cube.values.size());
      for (std::size_t i = 0; i < word.size(); ++i) {
        word[i] = cube.values[i] == kFree ? work.random() : cube.values[i] == 1 ? ~0ULL : 0ULL;
      }
      for (int row = 0; w > 0 && row < 64; ++row) {
        word[fixed[work.random() % fixed.size()]] ^= 1ULL << row;
      }
      rows.push_back(std::move(word));
    }
  }
  return rows;
}

void FindSuspectGates(Work& work, const Sweeper& sweeper) {
  SuspectSearch search;
  search.network = &work.net;
  search.reference = &work.ref;
  search.gate_numbers = &work.net_numbers;
  search.inputs = work.input_index;
  search.rows = SuspectRows(work, sweeper);
  for (const OutputPair& pair : work.outputs)
    search.outputs.emplace_back(pair.net_signal, pair.ref_signal);
  search.most = kSuspectsKept;
  work.result.suspects = FindSuspects(search);
}

}  // namespace

namespace {

// Runs `table` through both networks; the rows that differ and those that
// do not, as the engine found them.
TableTestResult RunBoth(const Work& work, const TestTable& table,
                        const std::function<void(const RowVerdict&)>& verdict) {
  TableTest test;
  test.network = work.setup.network;
  test.reference = work.setup.reference;
  test.table = &table;
  test.options.stop = work.setup.stop;
  test.lines = [](std::string_view) { return true; };
  test.verdict = verdict;
  return RunTableTest(test);
}

std::optional<ProofError> Disagreement(const std::string& what) {
  return ProofError{false, false,
                    "the simulation does not confirm the proof (" + what +
                        "); this is a fault of gatesim: please report it with both networks"};
}

std::optional<ProofError> ConfirmDifference(Work& work) {
  const TestTable table =
      EngineTable(work.setup.inputs, work.result.counterexamples, kSampledRows, work.setup.seed);
  std::uint64_t row = 0;
  std::size_t examples_told = 0;
  std::uint64_t next_example = 1;  // each counterexample's example row comes first
  std::size_t cube = 0;
  const TableTestResult ran = RunBoth(work, table, [&](const RowVerdict& verdict) {
    ++row;
    if (row != next_example) return;
    // The output told with a cube is one that differs in its example row.
    if (!verdict.against_reference.empty()) {
      work.result.counterexamples[cube].output = verdict.against_reference.front().name;
    }
    if (work.setup.example) work.setup.example(table, verdict);
    ++examples_told;
    const TableRow& all = table.rows[2 * cube + 1];
    std::uint64_t expanded = all.random_rows;
    if (expanded == 0) {
      const auto free = std::count_if(all.cells.begin(), all.cells.end(), [](const TableCell& c) {
        return c.kind == TableCell::Kind::kEvery;
      });
      expanded = 1ULL << free;
    }
    next_example += 1 + expanded;
    ++cube;
  });
  if (ran.stopped) return std::nullopt;
  work.result.engine_rows = ran.rows;
  if (ran.problem || ran.mismatched != ran.rows) {
    return Disagreement(std::to_string(ran.rows - ran.mismatched) + " of " +
                        std::to_string(ran.rows) + " counterexample rows pass");
  }
  return std::nullopt;
}

std::optional<ProofError> ConfirmEquality(Work& work) {
  const std::vector<std::string>& inputs = work.setup.inputs;
  const TestTable table = inputs.size() <= kExhaustiveCheckInputs
                              ? *ExhaustiveTable(inputs)
                              : RandomTable(inputs, kSampledRows, work.setup.seed);
  const TableTestResult ran = RunBoth(work, table, [](const RowVerdict&) {});
  if (ran.stopped) return std::nullopt;
  work.result.engine_rows = ran.rows;
  if (ran.problem || ran.mismatched != 0) {
    return Disagreement(std::to_string(ran.mismatched) + " of " + std::to_string(ran.rows) +
                        " rows differ");
  }
  return std::nullopt;
}

}  // namespace

std::optional<ProofError> Prove(const ProofSetup& setup, ProofResult& result) {
  result = ProofResult{};
  Work work(setup, result);
  if (auto refused = CheckScope(work)) return refused;
  BuildGraph(work);
  SatSolver solver(setup.stop);
  Sweeper sweeper(work.graph, static_cast<std::uint32_t>(setup.inputs.size()), solver, setup.seed);
  const std::int64_t sweep_limit =
      setup.conflict_limit < 0 ? kSweepConflicts : std::min(setup.conflict_limit, kSweepConflicts);
  result.stopped = !sweeper.Sweep(sweep_limit, setup.stop);
  if (!result.stopped) DecideOutputs(work, sweeper);
  if (!result.stopped && !work.differing.empty()) {
    MakeCounterexamples(work, sweeper);
    FindSuspectGates(work, sweeper);
  }
  result.stopped = result.stopped || (setup.stop != nullptr && *setup.stop != 0);
  result.solver_calls = solver.calls();
  result.merges = sweeper.merges();
  if (result.stopped) return std::nullopt;
  result.verdict = !work.differing.empty() ? Verdict::kDiffers
                   : result.open.empty()   ? Verdict::kEquivalent
                                           : Verdict::kUndecided;
  std::optional<ProofError> error;
  if (result.verdict == Verdict::kDiffers) error = ConfirmDifference(work);
  if (result.verdict == Verdict::kEquivalent) error = ConfirmEquality(work);
  result.stopped = setup.stop != nullptr && *setup.stop != 0;
  return error;
}

}  // namespace gatesim::prove
