// What a caller sees of a run while it goes on, on every path a run can
// take: the progress sink is told the counts (the literal engine, an
// observed run and vectors run one at a time as well as blocks), and a stop
// asked for ends the run with its output file holding exactly the lines of
// the vectors run, also while the run waits for input from a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "engine/parallel_evaluator.h"
#include "run/vector_run.h"
#include "test_support.h"

namespace gatesim {
namespace {

using testing::Describe;
using testing::Load;
using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

// The gates listed from their end: z reads the y of the vector before, which
// only the sequential engine carries across, so every vector runs alone.
constexpr const char* kStaleRead =
    "<output id='y'/><output id='z'/>"
    "<gate type='not'><input id='y'/><output id='z'/></gate>"
    "<gate type='and'><input id='a'/><input id='b'/><output id='y'/></gate>";

class CountingObserver : public VectorObserver {
 public:
  void OnVector(std::uint64_t, const NetworkTables&, std::string_view) override { ++seen; }
  std::uint64_t seen = 0;
};

struct RunPath {
  const char* name;
  const char* description;  // its InputNames are "a" and "b" (plus "y", taken out)
  Engine engine;
  bool observed;
  bool blocks;  // vectors run in blocks of up to 512
};

void PrintTo(const RunPath& path, std::ostream* os) { *os << path.name; }

const RunPath kRunPaths[] = {
    {"CompiledBlocks",
     "<output id='y'/><gate type='xor'><input id='a'/><input id='b'/>"
     "<output id='y'/></gate>",
     Engine::kCompiled, false, true},
    {"CompiledOneAtATime", kStaleRead, Engine::kCompiled, false, false},
    {"LiteralEngine", kStaleRead, Engine::kLiteral, false, false},
    {"Observed", kStaleRead, Engine::kCompiled, true, false},
};

NetworkTables TablesFor(const RunPath& path) {
  NetworkTables tables = Load(path.description);
  tables.InputNames.EraseIf([](std::string_view name) { return name == "y"; });
  return tables;
}

// Vector v sets a and b to the two lowest bits of v; no final line end, so
// that `count` lines give `count` vectors.
std::string Vectors(int count) {
  std::string text;
  for (int v = 0; v < count; ++v) {
    if (v > 0) text += '\n';
    text += static_cast<char>('0' + (v & 1));
    text += static_cast<char>('0' + ((v >> 1) & 1));
  }
  return text;
}

// The first `count` lines of `text`.
std::string FirstLines(const std::string& text, std::uint64_t count) {
  std::size_t end = 0;
  for (std::uint64_t line = 0; line < count && end != std::string::npos; ++line) {
    end = text.find('\n', end);
    if (end != std::string::npos) ++end;
  }
  return end == std::string::npos ? text : text.substr(0, end);
}

class RunPaths : public ::testing::TestWithParam<RunPath> {
 protected:
  RunOptions Options() {
    RunOptions options;
    options.engine = GetParam().engine;
    if (GetParam().observed) options.observer = &observer_;
    options.progress_interval = std::chrono::nanoseconds(0);  // at every pause
    return options;
  }
  CountingObserver observer_;
  ScratchDir dir_;
};

// With an interval of 0 the sink is told at every pause: after every block,
// and after every vector where vectors run one by one.
TEST_P(RunPaths, ProgressIsToldThroughoutTheRun) {
  constexpr int kVectors = 3000;
  NetworkTables tables = TablesFor(GetParam());
  RunOptions options = Options();
  std::vector<std::uint64_t> told;
  options.progress = [&](const RunCounts& counts) { told.push_back(counts.vectors); };
  RunCounts counts;
  RunVectorText(tables, Vectors(kVectors), options, &counts);
  ASSERT_EQ(counts.vectors, std::uint64_t{kVectors});
  EXPECT_EQ(counts.block_vectors > 0, GetParam().blocks);
  ASSERT_FALSE(told.empty());
  const std::uint64_t widest_gap = GetParam().blocks ? kMaxBlockVectors : 1;
  std::uint64_t before = 0;
  for (std::uint64_t vectors : told) {
    EXPECT_GE(vectors, before);
    EXPECT_LE(vectors - before, widest_gap) << "no progress from vector " << before;
    before = vectors;
  }
  EXPECT_GE(before + widest_gap, std::uint64_t{kVectors});
}

// A stop asked for in the middle of a run (here by the progress sink, as a
// signal handler would between two pauses): the output file holds the lines
// of the vectors run, whole, and the tables are those after exactly these
// vectors.
TEST_P(RunPaths, StopLeavesTheLinesAndTablesOfTheVectorsRun) {
  constexpr int kVectors = 3000;
  WriteFile(dir_.File("in"), Vectors(kVectors));
  NetworkTables full_tables = TablesFor(GetParam());
  ASSERT_FALSE(RunVectors(full_tables, dir_.File("in"), dir_.File("full")).error);
  const std::string full = ReadFile(dir_.File("full"));

  volatile std::sig_atomic_t stop = 0;
  RunOptions options = Options();
  options.stop = &stop;
  options.progress = [&](const RunCounts& counts) {
    if (counts.vectors >= 1000) stop = 1;
  };
  NetworkTables tables = TablesFor(GetParam());
  RunResult result = RunVectors(tables, dir_.File("in"), dir_.File("out"), options);
  ASSERT_FALSE(result.error);
  EXPECT_TRUE(result.stopped);
  const std::uint64_t run = result.counts.vectors;
  ASSERT_GE(run, 1000u);
  ASSERT_LE(run, 1000u + kMaxBlockVectors);
  const std::string out = ReadFile(dir_.File("out"));
  EXPECT_TRUE(out == FirstLines(full, run))
      << "not the first " << run << " lines: " << out.size() << " bytes";
  if (GetParam().observed) {
    EXPECT_EQ(observer_.seen, run);
  }

  NetworkTables prefix_tables = TablesFor(GetParam());
  WriteFile(dir_.File("prefix"), Vectors(static_cast<int>(run)));
  ASSERT_FALSE(RunVectors(prefix_tables, dir_.File("prefix"), dir_.File("prefix.out")).error);
  EXPECT_EQ(Describe(tables), Describe(prefix_tables));
}

// A run waiting for more input from a pipe whose writer neither writes nor
// closes: the stop ends the wait, and the vectors that arrived before it
// have their lines in the output file, none made up for the end of the
// input.
TEST_P(RunPaths, StopEndsAWaitForInput) {
  constexpr int kVectors = 100;
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  volatile std::sig_atomic_t stop = 0;
  std::atomic<bool> returned = false;
  std::thread writer([&] {
    const std::string vectors = Vectors(kVectors) + "\n";
    ASSERT_EQ(::write(ends[1], vectors.data(), vectors.size()),
              static_cast<ssize_t>(vectors.size()));
    // The lines reach the file before the run waits for more.
    const auto deadline = testing::DeadlineIn(10);
    while (std::ranges::count(ReadFile(dir_.File("out")), '\n') < kVectors &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop = 1;
    // A run that does not see the stop would wait forever: the end of the
    // input releases it after a while, and the test fails.
    const auto given_up = testing::DeadlineIn(10);
    while (!returned && std::chrono::steady_clock::now() < given_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(ends[1]);
  });
  RunOptions options = Options();
  options.stop = &stop;
  options.input_descriptor = ends[0];
  NetworkTables tables = TablesFor(GetParam());
  RunResult result = RunVectors(tables, "standard input", dir_.File("out"), options);
  returned = true;
  writer.join();
  ::close(ends[0]);
  EXPECT_FALSE(result.error);
  EXPECT_TRUE(result.stopped);
  EXPECT_EQ(result.counts.vectors, std::uint64_t{kVectors});
  NetworkTables full_tables = TablesFor(GetParam());
  EXPECT_EQ(ReadFile(dir_.File("out")), RunVectorText(full_tables, Vectors(kVectors)));
}

INSTANTIATE_TEST_SUITE_P(Paths, RunPaths, ::testing::ValuesIn(kRunPaths),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gatesim
