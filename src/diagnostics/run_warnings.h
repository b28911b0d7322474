// Warnings for a run (-W): what makes its vectors read differently than
// their author almost surely meant. A vector takes one character per input
// name plus one that is discarded, by count and not by line, so one line of
// another length shifts every vector after it; and a run before any
// description has no inputs and no outputs at all. Like the description
// warnings, these only read: the run itself is not changed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace gatesim {

// Hands over one finished warning line (no line end).
using WarningSink = std::function<void(const std::string&)>;

// Reports, before a run of `vector_path` with `input_count` input names:
// "VEC: warning: run before any description was loaded: ..." when
// `description_loaded` is false; otherwise the first vector line whose length
// differs from `input_count`, "VEC:LINE: warning: 3 characters for 2 inputs:
// the vectors after it shift", and how many more lines do. A UTF-8 byte
// order mark at the start is named, and then not counted in line 1. Only a
// regular file is read for this (a pipe or a terminal could not be read
// again by the run); a file that cannot be read is left to the run to report.
void WarnBeforeRun(const std::string& vector_path, bool description_loaded, std::size_t input_count,
                   const WarningSink& report);

}  // namespace gatesim
