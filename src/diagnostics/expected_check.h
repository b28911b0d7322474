// Compares the output file of a finished run with a file of expected output
// lines, for grading and for continuous integration of designs.
//
// An expected line holds one entry per output name: "0", "1", "-1", or "x"
// for any value, written like output lines (no separators; blanks and tabs
// between entries are allowed). Line k is compared with the output line of
// vector k; a missing or surplus line is a mismatch too, with one exception:
// a vector file whose last line ends with a line end gives one vector more
// (every input -1), and an expected file written one line per vector line
// has no line for it, so that vector is then not compared (an expected line
// for it still checks it). A blank last line of the expected file (one that
// holds only blanks and tabs) is no line. All three files are streamed, so
// memory stays flat however long the run was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "io/file_error.h"
#include "network/network_tables.h"

namespace gatesim {

struct ExpectedCheck {
  FileStatus error;                 // a file that could not be read
  std::uint64_t compared = 0;       // vectors of the run, but for one not compared
  std::uint64_t mismatched = 0;     // vectors whose line differs (or has no expected line)
  std::uint64_t surplus_lines = 0;  // expected lines beyond the last vector
  std::uint64_t not_compared = 0;   // 1 when the vector at the end of the file had no line

  bool Passed() const { return !error && mismatched == 0 && surplus_lines == 0; }
};

struct ExpectedFiles {
  std::string vectors;   // the run's input vector file, for the position of each vector
                         // (empty when it cannot be read again: no positions)
  std::string output;    // the run's output file
  std::string expected;  // the expected lines
  // The number of the vector that started at the very end of the vector
  // file (VectorAtEnd), or 0 for none; known from the run, so that a stream
  // keeps the same rule as a file.
  std::uint64_t vector_at_end = 0;
};

// The number of the run's vector that started at the very end of its input,
// or 0: a run that took `characters` characters for `vectors` vectors of
// `input_count` inputs each (plus the discarded one).
std::uint64_t VectorAtEnd(std::uint64_t characters, std::uint64_t vectors, std::size_t input_count);

// Compares and hands one line per finding to `report`, such as
// "exp.txt:3: vector 3 (vec.txt:3:1): output 'Y' expected 1, got 0".
// `input_count` is the number of input names during the run.
ExpectedCheck CheckExpected(const ExpectedFiles& files, const NameList& output_names,
                            std::size_t input_count,
                            const std::function<void(const std::string&)>& report);

}  // namespace gatesim
