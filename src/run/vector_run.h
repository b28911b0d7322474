// Runs an input vector file through the loaded network and writes one output
// line per vector.
//
// Characters are taken by count, not by line: each vector takes one
// character per entry of InputNames ("0" gives 0, "1" gives 1, anything else
// and the end of the file give -1) plus one more that is discarded. The end
// of the file is noticed only by the read that finds no character, so the
// vector during which it is reached is still run: a file whose last line ends
// with a line end yields one vector more than it has lines, with every input
// undefined. With L characters and n inputs there are ceil((L + 1) / (n + 1))
// vectors.
//
// A line holds each output's value written as a decimal integer (-1, 0, 1)
// with nothing between them, then "\n". Signals is never reset: values carry
// over from vector to vector and from run to run.
//
// Runs use the compiled engine (src/engine/), which gives the same bytes
// and leaves the same tables as the literal evaluation (evaluation.h); the
// literal path stays selectable for comparison.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "io/file_error.h"
#include "network/network_tables.h"
#include "simulation/literal_run.h"
#include "simulation/run_counts.h"

namespace gatesim {

enum class Engine {
  kCompiled,  // flat arrays, 64 vectors at a time where that is exact
  kLiteral,   // EvaluateNetwork on the tables: the reference
};

struct RunOptions {
  // Receives a copy of every output line (standard output, say), or nothing.
  // The copy is made as tee makes one: when its reader goes away (EPIPE),
  // copying stops without an error and the run goes on.
  std::FILE* echo = nullptr;
  bool flush_echo_each_line = false;
  Engine engine = Engine::kCompiled;
  // The widest block of the compiled engine in words of 64 vectors (1, 2, 4
  // or 8), or 0 to choose from the network's size and the processor's
  // cache. Lines and tables do not depend on it.
  std::size_t block_words = 0;
  // Told the counts now and then (every `progress_interval`) during a run
  // on either engine, with or without an observer, for a progress display;
  // the library itself never prints.
  ProgressSink progress;
  std::chrono::nanoseconds progress_interval = std::chrono::milliseconds(100);
  // When not nullptr: once *stop is non-zero (set by a signal handler, say),
  // the run ends at the next vector or block, also while it waits for input
  // from a pipe. Every line computed by then reaches the output file, whole;
  // the observer has seen the same vectors. The library installs no handler.
  const volatile std::sig_atomic_t* stop = nullptr;
  // Called after every vector, numbered from 1; nullptr for none. A run with
  // an observer takes the literal path, where the tables hold every value.
  VectorObserver* observer = nullptr;
  // When not -1, the run reads this open descriptor instead of opening the
  // input path, or writes this one instead of creating the output file; the
  // path then only names it in errors, as a stream's name (not quoted as a
  // file's). Neither is closed by the run.
  int input_descriptor = -1;
  int output_descriptor = -1;
  // False when the caller will not read the tables after this run: the
  // compiled engine then leaves Signals and WorkGate as it found them
  // instead of writing the final values back (the literal engine updates
  // them as it goes either way). Lines and counts are the same.
  bool tables_read_after = true;
};

struct RunResult {
  FileStatus error;  // the first file that could not be opened, read or written
  RunCounts counts;
  bool echo_closed = false;  // the copy's reader went away during the run
  // Characters the vectors took from the input (CR LF counted as one): with
  // n inputs, the last vector started at the very end of the input when
  // this is a multiple of n + 1.
  std::uint64_t input_characters = 0;
  bool stopped = false;  // *RunOptions::stop was set by the end of the run
};

// The input file is opened first: when it cannot be opened (it is missing or
// a folder), the output file is not touched. Otherwise the output file is
// created or emptied and receives every line; a failed write is reported
// with the output file's name and the run stops. An output that is the input
// file itself (by another name, say) is refused rather than emptied.
RunResult RunVectors(NetworkTables& tables, const std::string& input_path,
                     const std::string& output_path, const RunOptions& options = {});

// Runs vectors given as text (CR LF read as LF, as from a file) and returns
// the output bytes; `counts`, when given, receives the run's counts.
std::string RunVectorText(NetworkTables& tables, std::string_view vectors,
                          const RunOptions& options = {}, RunCounts* counts = nullptr);

}  // namespace gatesim
