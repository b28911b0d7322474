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
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "network/file_error.h"
#include "network/network_tables.h"

namespace gatesim {

struct RunOptions {
  // Receives a copy of every output line (standard output, say), or nothing.
  std::FILE* echo = nullptr;
  bool flush_echo_each_line = false;
};

struct RunResult {
  FileStatus error;  // the first file that could not be opened, read or written
  std::uint64_t vectors = 0;
  std::uint64_t passes = 0;
  std::uint64_t gate_evaluations = 0;
};

// The input file is opened first: when it cannot be opened (it is missing or
// a folder), the output file is not touched. Otherwise the output file is
// created or emptied and receives every line; a failed write is reported
// with the output file's name and the run stops. An output that is the input
// file itself (by another name, say) is refused rather than emptied.
RunResult RunVectors(NetworkTables& tables, const std::string& input_path,
                     const std::string& output_path, const RunOptions& options = {});

// Runs vectors given as text (line ends already single line feeds) and
// returns the output bytes.
std::string RunVectorText(NetworkTables& tables, std::string_view vectors);

}  // namespace gatesim
