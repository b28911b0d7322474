// Fault simulation against the fault-free compiled run and serial injection
// on a generated 16 x 16 array multiplier with random 0/1 vectors (the
// pattern path), and with 1% of the vectors holding one undefined character
// (parallel faults from there on).
#include <benchmark/benchmark.h>

#include "faults/fault_list.h"
#include "faults/parallel_fault_simulator.h"
#include "faults/serial_injection.h"
#include "network_generators.h"
#include "run/vector_run.h"

namespace gatesim::bench {
namespace {

std::string Vectors(std::size_t width, std::size_t count, int undefined_percent) {
  std::string text = RandomVectors(width, count, 7);
  if (undefined_percent > 0) {
    for (std::size_t v = 0; v < count; v += 100 / undefined_percent) text[v * (width + 1)] = 'x';
  }
  return text;
}

void BM_FaultSimulation(benchmark::State& state, int undefined_percent) {
  const GeneratedNetwork network = ArrayMultiplier(16);
  NetworkTables tables = LoadWithPrimaryInputs(network);
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  const std::string vectors = Vectors(network.primary_inputs, count, undefined_percent);
  const std::vector<Fault> faults = FullFaultList(tables);
  for (auto _ : state) {
    TextInput in;
    in.OpenMemory(vectors);
    benchmark::DoNotOptimize(SimulateFaults(tables, in, faults));
  }
  state.counters["faults"] = static_cast<double>(faults.size());
  state.counters["faults/s"] = benchmark::Counter(static_cast<double>(faults.size()),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FaultFreeRun(benchmark::State& state) {
  const GeneratedNetwork network = ArrayMultiplier(16);
  NetworkTables tables = LoadWithPrimaryInputs(network);
  const std::string vectors =
      Vectors(network.primary_inputs, static_cast<std::size_t>(state.range(0)), 0);
  RunOptions options;
  options.tables_read_after = false;
  for (auto _ : state) benchmark::DoNotOptimize(RunVectorText(tables, vectors, options));
}

// One fault by serial injection; the whole list takes this times the
// number of faults.
void BM_SerialInjectionOneFault(benchmark::State& state) {
  const GeneratedNetwork network = ArrayMultiplier(16);
  NetworkTables tables = LoadWithPrimaryInputs(network);
  const std::string vectors =
      Vectors(network.primary_inputs, static_cast<std::size_t>(state.range(0)), 0);
  const Fault fault = FullFaultList(tables).front();
  for (auto _ : state) benchmark::DoNotOptimize(RunWithFault(tables, vectors, &fault));
}

BENCHMARK_CAPTURE(BM_FaultSimulation, patterns, 0)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FaultSimulation, undefined_1_percent, 1)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaultFreeRun)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerialInjectionOneFault)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gatesim::bench
