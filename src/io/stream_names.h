// The process's standard streams where a message would name a file, and "-",
// the argument that stands for them. A stream's name starts with a NUL byte,
// which no file name can hold: it passes through every interface that takes
// a file name, and QuoteFileName (io/quoting.h) tells it from a file that is
// really called "standard input" by that byte alone, showing the stream's
// words unquoted. Such a name is never opened; a caller reads or writes the
// stream's descriptor instead.
#pragma once

#include <string_view>

namespace gatesim {

inline constexpr std::string_view kStandardInput{"\0standard input", 15};
inline constexpr std::string_view kStandardOutput{"\0standard output", 16};

// The argument that means standard input for a reading action and standard
// output for a writing one.
inline constexpr std::string_view kStdioArgument = "-";

// Whether `name` is one of the stream names above rather than a file's.
inline bool IsStreamName(std::string_view name) { return !name.empty() && name[0] == '\0'; }

// The words a message shows for a stream's name ("standard input").
inline std::string_view StreamWords(std::string_view name) { return name.substr(1); }

}  // namespace gatesim
