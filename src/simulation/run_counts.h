// What a caller of a run sees while and after it goes on: the counts, and the
// callbacks that receive output lines and progress. Both run paths (the
// literal evaluation and the compiled engine) report through these.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace gatesim {

// Passes and gate evaluations are counted as the literal evaluation does
// them (every gate of the list in every pass), whichever path ran.
struct RunCounts {
  std::uint64_t vectors = 0;
  std::uint64_t passes = 0;
  std::uint64_t gate_evaluations = 0;
  std::uint64_t block_vectors = 0;  // of `vectors`, those evaluated in blocks
  // Of `block_vectors`, those of blocks that took the three-valued program
  // (engine/parallel_evaluator.h says which blocks do).
  std::uint64_t three_valued_block_vectors = 0;
  // Whole words of 64 vectors evaluated at once (a block holds 1 to 8),
  // leaving out a file's shorter last block.
  std::uint64_t full_blocks = 0;
  std::uint64_t full_three_valued_blocks = 0;  // of `full_blocks`
};

// Receives each output line ("\n" included); returns false to stop the run
// after that line.
using LineSink = std::function<bool(std::string_view line)>;

// Receives several output lines at once, back to back, each `length` bytes
// long ("\n" included), as that many calls of a LineSink would; returns the
// index of the line after which the run stops, or the number of lines to go
// on.
using EqualLinesSink = std::function<std::size_t(std::string_view lines, std::size_t length)>;

// Called now and then (every tenth of a second or so) with the counts so far.
using ProgressSink = std::function<void(const RunCounts& counts)>;

// Called when every line of the input that has arrived was handed on and the
// run is about to wait for more (a pipe, a FIFO or a terminal only), so the
// lines can be written out before the wait; returns false to stop the run.
using WaitSink = std::function<bool()>;

}  // namespace gatesim
