// Benchmarks of loading, of gate evaluation (literal against compiled) and of
// whole runs, over generated networks of growing size. Compare figures of the
// same run only: the machine is shared and timings move.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>

#include "engine/column_decoder.h"
#include "engine/compiled_evaluation.h"
#include "engine/compiled_network.h"
#include "engine/parallel_evaluator.h"
#include "network/description_reader.h"
#include "network_generators.h"
#include "run/vector_run.h"
#include "simulation/evaluation.h"

namespace gatesim::bench {
namespace {

enum Kind { kMultiplier, kChain, kLayered };

const GeneratedNetwork& Network(Kind kind, int size) {
  static std::map<std::pair<int, int>, GeneratedNetwork> cache;
  auto [entry, inserted] = cache.try_emplace({kind, size});
  if (inserted) {
    switch (kind) {
      case kMultiplier:
        entry->second = ArrayMultiplier(size);
        break;
      case kChain:
        entry->second = ReverseChain(size);
        break;
      case kLayered:
        entry->second = RandomLayered(size, 100, 1);
        break;
    }
  }
  return entry->second;
}

void SetLabel(benchmark::State& state, const NetworkTables& tables) {
  state.SetLabel(std::to_string(tables.GateList.size()) + " gates");
}

void BM_Load(benchmark::State& state, Kind kind) {
  const GeneratedNetwork& network = Network(kind, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto tables = std::make_unique<NetworkTables>();
    LoadDescriptionText(*tables, network.description);
    benchmark::DoNotOptimize(tables->GateList.data());
    // Freeing the tables is not part of loading (the command never does).
    state.PauseTiming();
    tables.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * network.description.size()));
  state.SetLabel(std::to_string(network.description.size() >> 10) + " KiB");
}

// Random values for the primary inputs, one vector per iteration.
class InputFeed {
 public:
  explicit InputFeed(std::size_t width) : width_(width) {}
  template <typename Store>
  void Next(Store store) {
    for (std::size_t i = 0; i < width_; ++i) {
      if (i % 64 == 0) bits_ = random_();
      store(i, static_cast<int>((bits_ >> (i % 64)) & 1));
    }
  }

 private:
  std::size_t width_;
  std::mt19937_64 random_{7};
  std::uint64_t bits_ = 0;
};

void BM_EvaluateLiteral(benchmark::State& state, Kind kind) {
  const GeneratedNetwork& network = Network(kind, static_cast<int>(state.range(0)));
  NetworkTables tables = LoadWithPrimaryInputs(network);
  InputFeed feed(network.primary_inputs);
  std::uint64_t evaluations = 0;
  for (auto _ : state) {
    feed.Next([&](std::size_t i, int v) { ValueOf(tables.Signals, tables.InputNames[i]) = v; });
    evaluations += EvaluateNetwork(tables) * tables.GateList.size();
  }
  state.counters["gate_evals/s"] =
      benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kIsRate);
  SetLabel(state, tables);
}

void BM_EvaluateCompiled(benchmark::State& state, Kind kind) {
  const GeneratedNetwork& network = Network(kind, static_cast<int>(state.range(0)));
  NetworkTables tables = LoadWithPrimaryInputs(network);
  CompiledNetwork compiled = CompileNetwork(tables);
  std::vector<std::int8_t> values = InitialValues(compiled);
  InputFeed feed(network.primary_inputs);
  std::uint64_t evaluations = 0;
  for (auto _ : state) {
    feed.Next([&](std::size_t i, int v) {
      values[compiled.input_signals[i]] = static_cast<std::int8_t>(v);
    });
    evaluations += EvaluateCompiled(compiled, values) * tables.GateList.size();
  }
  state.counters["gate_evals/s"] =
      benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kIsRate);
  SetLabel(state, tables);
}

// 64 vectors per word, one bit each, range(1) words (networks in driving
// order only).
void BM_EvaluateBlock(benchmark::State& state, Kind kind) {
  const GeneratedNetwork& network = Network(kind, static_cast<int>(state.range(0)));
  const auto words = static_cast<std::size_t>(state.range(1));
  NetworkTables tables = LoadWithPrimaryInputs(network);
  CompiledNetwork compiled = CompileNetwork(tables);
  std::vector<std::int8_t> values = InitialValues(compiled);
  ParallelEvaluator parallel(compiled, words);
  std::string vectors = RandomVectors(network.primary_inputs, kBlockVectors * words, 3);
  if (!parallel.Prepare(values) || !parallel.Evaluate(vectors.data(), words)) {
    state.SkipWithError("the network does not qualify for blocks");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(parallel.Evaluate(vectors.data(), words));
  }
  state.counters["gate_evals/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kBlockVectors * words * tables.GateList.size()),
      benchmark::Counter::kIsRate);
  SetLabel(state, tables);
}

// What a run costs before its vectors: compiling the tables.
void BM_Compile(benchmark::State& state, Kind kind) {
  const GeneratedNetwork& network = Network(kind, static_cast<int>(state.range(0)));
  NetworkTables tables = LoadWithPrimaryInputs(network);
  for (auto _ : state) benchmark::DoNotOptimize(CompileNetwork(tables).signal_count());
  SetLabel(state, tables);
}

// And after them: writing the values back, which enters every gate output
// into Signals, when Signals starts with the inputs and outputs only (as
// compact descriptions leave it).
void BM_WriteBack(benchmark::State& state, Kind kind) {
  const GeneratedNetwork& network = Network(kind, static_cast<int>(state.range(0)));
  NetworkTables loaded = LoadWithPrimaryInputs(network);
  SignalTable declared;
  for (const NameList* names : {&loaded.InputNames, &loaded.OutputNames}) {
    for (std::string_view name : *names) ValueOf(declared, name) = ValueOf(loaded.Signals, name);
  }
  loaded.Signals = std::move(declared);
  for (auto _ : state) {
    state.PauseTiming();
    auto tables = std::make_unique<NetworkTables>(loaded);
    CompiledNetwork compiled = CompileNetwork(*tables);
    std::vector<std::int8_t> values = InitialValues(compiled);
    std::replace(values.begin(), values.end(), kNotEntered, std::int8_t{1});
    state.ResumeTiming();
    WriteBack(compiled, values, *tables);
    benchmark::DoNotOptimize(tables->Signals.size());
    state.PauseTiming();
    tables.reset();
    state.ResumeTiming();
  }
  SetLabel(state, loaded);
}

// `vectors` with one character of `percent`% of its lines (chosen with
// repeats, at least one) turned into "x", or of every line for 100, seeded.
std::string WithUndefined(std::string vectors, std::size_t width, int percent) {
  std::mt19937_64 random(11);
  const std::size_t lines = vectors.size() / (width + 1);
  const std::size_t marked = std::max<std::size_t>(1, lines * percent / 100);
  for (std::size_t i = 0; i < marked; ++i) {
    const std::size_t line = percent >= 100 ? i : random() % lines;
    vectors[line * (width + 1) + random() % width] = 'x';
  }
  return vectors;
}

// The three-valued program on blocks of 64 with undefined characters: 1% of
// lines (most blocks then hold none), 10%, or all of them.
void BM_EvaluateBlockUndefined(benchmark::State& state, Kind kind, int percent) {
  const GeneratedNetwork& network = Network(kind, static_cast<int>(state.range(0)));
  const auto words = static_cast<std::size_t>(state.range(1));
  NetworkTables tables = LoadWithPrimaryInputs(network);
  CompiledNetwork compiled = CompileNetwork(tables);
  std::vector<std::int8_t> values = InitialValues(compiled);
  ParallelEvaluator parallel(compiled, words);
  const std::size_t blocks = 16 / words;
  const std::size_t stride = network.primary_inputs + 1;
  std::string vectors =
      WithUndefined(RandomVectors(network.primary_inputs, blocks * kBlockVectors, 3),
                    network.primary_inputs, percent);
  if (!parallel.Prepare(values)) {
    state.SkipWithError("the network does not qualify for blocks of 64");
    return;
  }
  std::size_t block = 0, three_valued = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        parallel.Evaluate(vectors.data() + block * words * kBlockVectors * stride, words));
    three_valued += parallel.ThreeValued();
    block = (block + 1) % blocks;
  }
  state.counters["gate_evals/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kBlockVectors * words * tables.GateList.size()),
      benchmark::Counter::kIsRate);
  state.counters["three_valued"] =
      static_cast<double>(three_valued) / static_cast<double>(state.iterations());
  SetLabel(state, tables);
}

// Whole runs of 4096 vectors from text (decoding, evaluation, output lines).
// With `percent` > 0, that share of lines holds one "x".
void BM_Run(benchmark::State& state, Kind kind, Engine engine, int percent = 0) {
  const GeneratedNetwork& network = Network(kind, static_cast<int>(state.range(0)));
  NetworkTables tables = LoadWithPrimaryInputs(network);
  const std::size_t count = 4096;
  std::string vectors = RandomVectors(network.primary_inputs, count, 5);
  if (percent > 0) vectors = WithUndefined(vectors, network.primary_inputs, percent);
  vectors.pop_back();  // no final line end: exactly `count` vectors
  RunOptions options;
  options.engine = engine;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RunVectorText(tables, vectors, options));
  }
  state.counters["vectors/s"] = benchmark::Counter(static_cast<double>(state.iterations() * count),
                                                   benchmark::Counter::kIsRate);
  SetLabel(state, tables);
}

// Guards the meaning of the multiplier figures: its lines must be products.
void CheckMultiplier() {
  const int n = 8;
  NetworkTables tables = LoadWithPrimaryInputs(ArrayMultiplier(n));
  std::string vectors;
  std::vector<unsigned> expected;
  for (unsigned a = 0; a < 256; a += 37) {
    for (unsigned b = 0; b < 256; b += 29) {
      for (int i = 0; i < n; ++i) vectors += static_cast<char>('0' + ((a >> i) & 1));
      for (int i = 0; i < n; ++i) vectors += static_cast<char>('0' + ((b >> i) & 1));
      vectors += '\n';
      expected.push_back(a * b);
    }
  }
  vectors.pop_back();
  std::string lines = RunVectorText(tables, vectors);
  for (std::size_t v = 0; v < expected.size(); ++v) {
    unsigned product = 0;
    for (int k = 0; k < 2 * n; ++k) {
      if (lines[v * (2 * n + 1) + k] == '1') product |= 1u << k;
    }
    if (product != expected[v]) {
      std::fprintf(stderr, "generated multiplier is wrong at vector %zu\n", v);
      std::abort();
    }
  }
}

// The characters of 64 * words random 0/1 vectors of `positions` each,
// turned into words: the decoding every block of a file pays.
void BM_DecodeColumns(benchmark::State& state) {
  const auto positions = static_cast<std::size_t>(state.range(0));
  const auto words = static_cast<std::size_t>(state.range(1));
  std::mt19937_64 random(1);
  std::string bytes;
  for (std::size_t v = 0; v < 64 * words; ++v) {
    for (std::size_t p = 0; p < positions; ++p) bytes += static_cast<char>('0' + (random() & 1));
    bytes += '\n';
  }
  DecodedColumns columns;
  for (auto _ : state) {
    DecodeColumns(bytes.data(), positions, words, columns);
    benchmark::DoNotOptimize(columns.value.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The other way: 64 lines of `count` digits from `count` words.
void BM_WriteDigitColumns(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::mt19937_64 random(1);
  std::uint64_t words[64];
  for (auto& word : words) word = random();
  std::string lines(64 * (count + 1), '\n');
  for (auto _ : state) {
    WriteDigitColumns(words, count, lines.data(), count + 1);
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
}

// Wall time: a large text is read by two threads, and the CPU time of the
// benchmark's own thread would leave the second one out.
BENCHMARK_CAPTURE(BM_Load, multiplier, kMultiplier)->Arg(16)->Arg(64)->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, layered, kLayered)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_CAPTURE(BM_Compile, multiplier, kMultiplier)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compile, layered, kLayered)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteBack, multiplier, kMultiplier)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteBack, layered, kLayered)->Arg(100000)->Unit(benchmark::kMillisecond);
// 32 positions as c6288 has, 207 as c7552 has.
BENCHMARK(BM_DecodeColumns)->ArgsProduct({{32, 207}, {kMaxWords}});
BENCHMARK(BM_WriteDigitColumns)->Arg(32)->Arg(64);

BENCHMARK_CAPTURE(BM_EvaluateLiteral, multiplier, kMultiplier)->Arg(8)->Arg(16)->Arg(32);
BENCHMARK_CAPTURE(BM_EvaluateCompiled, multiplier, kMultiplier)->Arg(8)->Arg(16)->Arg(32);
BENCHMARK_CAPTURE(BM_EvaluateBlock, multiplier, kMultiplier)
    ->ArgsProduct({{8, 16, 32}, {1, kMaxWords}});
// The literal chain of 10000 takes minutes: its first vector runs 10000 passes.
BENCHMARK_CAPTURE(BM_EvaluateLiteral, reverse_chain, kChain)->Arg(1000);
BENCHMARK_CAPTURE(BM_EvaluateCompiled, reverse_chain, kChain)->Arg(1000)->Arg(10000);
BENCHMARK_CAPTURE(BM_EvaluateBlockUndefined, multiplier_1_percent, kMultiplier, 1)
    ->Args({32, 1})
    ->Args({32, kMaxWords});
BENCHMARK_CAPTURE(BM_EvaluateBlockUndefined, multiplier_10_percent, kMultiplier, 10)
    ->Args({32, 1})
    ->Args({32, kMaxWords});
BENCHMARK_CAPTURE(BM_EvaluateBlockUndefined, multiplier_every_line, kMultiplier, 100)
    ->Args({32, 1})
    ->Args({32, kMaxWords});
BENCHMARK_CAPTURE(BM_EvaluateLiteral, layered, kLayered)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EvaluateCompiled, layered, kLayered)->Arg(100000);
// Every width for large networks: the widest one whose value words fit the
// second-level cache is the one a run takes.
BENCHMARK_CAPTURE(BM_EvaluateBlock, layered, kLayered)
    ->ArgsProduct({{100000, 1000000}, {1, 2, 4, kMaxWords}});

BENCHMARK_CAPTURE(BM_Run, multiplier_literal, kMultiplier, Engine::kLiteral)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Run, multiplier_compiled, kMultiplier, Engine::kCompiled)
    ->Arg(16)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Run, multiplier_compiled_1_percent_x, kMultiplier, Engine::kCompiled, 1)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Run, multiplier_compiled_10_percent_x, kMultiplier, Engine::kCompiled, 10)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EvaluateBlockUndefined, layered_10_percent, kLayered, 10)
    ->Args({100000, 1})
    ->Args({100000, kMaxWords});
BENCHMARK_CAPTURE(BM_Run, reverse_chain_compiled, kChain, Engine::kCompiled)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Run, layered_compiled, kLayered, Engine::kCompiled)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gatesim::bench

int main(int argc, char** argv) {
  gatesim::bench::CheckMultiplier();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
