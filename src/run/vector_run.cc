#include "run/vector_run.h"

#include <cerrno>

#include "engine/compiled_run.h"
#include "engine/vector_source.h"
#include "io/output_file.h"
#include "io/stream_names.h"
#include "io/text_input.h"
#include "simulation/literal_run.h"

namespace gatesim {
namespace {

RunControl ControlOf(const RunOptions& options) {
  return {options.progress, options.progress_interval, options.stop};
}

void RunWith(NetworkTables& tables, TextInput& in, const RunOptions& options, RunCounts& counts,
             const LineSink& sink, const EqualLinesSink& /*lines*/,
             const WaitSink& before_wait = {}) {
  RunLiteral(tables, in, counts, sink, options.observer, before_wait, ControlOf(options));
}

void RunWith(NetworkTables& tables, VectorSource& in, const RunOptions& options, RunCounts& counts,
             const LineSink& sink, const EqualLinesSink& lines, const WaitSink& before_wait = {}) {
  CompiledRunHooks hooks{
      sink, lines, ControlOf(options), before_wait, options.block_words, options.tables_read_after};
  RunCompiled(tables, in, counts, hooks);
}

// The input is opened first: when it cannot be, the output file is not
// touched.
template <typename Reader>
FileStatus OpenInput(Reader& in, const std::string& path, const RunOptions& options) {
  if (options.input_descriptor < 0) return in.Open(path);
  in.OpenDescriptor(options.input_descriptor, path);
  return std::nullopt;
}

FileStatus OpenOutput(OutputFile& out, const std::string& path, const std::string& input_path,
                      const RunOptions& options) {
  if (options.output_descriptor < 0) {
    return out.Open(path, options.input_descriptor < 0 ? input_path : std::string());
  }
  out.OpenDescriptor(options.output_descriptor, path);
  return std::nullopt;
}

// The copy of the output lines. A reader that went away ends the copy, not
// the run; any other failure is an error that stops the run.
class EchoCopy {
 public:
  explicit EchoCopy(const RunOptions& options)
      : echo_(options.echo), flush_each_line_(options.flush_echo_each_line), stop_(options.stop) {}

  bool Write(std::string_view line) {
    if (!echo_) return true;
    if (std::fwrite(line.data(), 1, line.size(), echo_) == line.size() &&
        (!flush_each_line_ || std::fflush(echo_) == 0)) {
      return true;
    }
    return Failed();
  }

  bool Flush() { return !echo_ || std::fflush(echo_) == 0 || Failed(); }

  bool closed() const { return closed_; }
  const FileStatus& error() const { return error_; }

 private:
  bool Failed() {
    if (errno == EPIPE) {
      closed_ = true;
      echo_ = nullptr;
      return true;
    }
    // A write that waited for the reader and was cut short by a stop: the
    // copy ends there, and the line still goes to the output file.
    if (errno == EINTR && stop_ != nullptr && *stop_ != 0) {
      echo_ = nullptr;
      return true;
    }
    error_ = StreamErrorFromErrno(kStandardOutput, errno);
    return false;
  }

  std::FILE* echo_;
  bool flush_each_line_;
  const volatile std::sig_atomic_t* stop_;
  bool closed_ = false;
  FileStatus error_;
};

template <typename Reader>
RunResult RunFiles(NetworkTables& tables, const std::string& input_path,
                   const std::string& output_path, const RunOptions& options) {
  RunResult result;
  Reader in;
  if ((result.error = OpenInput(in, input_path, options))) return result;
  OutputFile out;
  if ((result.error = OpenOutput(out, output_path, input_path, options))) return result;

  EchoCopy echo(options);
  LineSink sink = [&](std::string_view line) {
    if (!echo.Write(line)) return false;
    out.Write(line);
    return !out.Failed();
  };
  // Without a copy, a block's lines go to the file's buffer in a few
  // pieces instead of one call each; with one, line by line as above.
  EqualLinesSink equal_lines;
  if (!options.echo) {
    equal_lines = [&](std::string_view lines, std::size_t length) {
      return out.WriteLines(lines, length);
    };
  }
  // Lines of input that arrives slowly are written out before each wait.
  WaitSink before_wait = [&] { return echo.Flush() && out.WriteOut(); };
  RunWith(tables, in, options, result.counts, sink, equal_lines, before_wait);

  FileStatus output_error = out.Close();
  result.echo_closed = echo.closed();
  result.input_characters = in.Taken();
  result.stopped = options.stop != nullptr && *options.stop != 0;
  if (in.Error()) {
    result.error = in.Error();
  } else if (output_error) {
    result.error = output_error;
  } else {
    result.error = echo.error();
  }
  return result;
}

template <typename Reader>
std::string RunText(NetworkTables& tables, std::string_view vectors, const RunOptions& options,
                    RunCounts& counts) {
  Reader in;
  in.OpenMemory(std::string(vectors));
  std::string output;
  LineSink sink = [&](std::string_view line) {
    output += line;
    return true;
  };
  EqualLinesSink equal_lines = [&](std::string_view lines, std::size_t length) {
    output += lines;
    return lines.size() / length;
  };
  RunWith(tables, in, options, counts, sink, equal_lines);
  return output;
}

}  // namespace

RunResult RunVectors(NetworkTables& tables, const std::string& input_path,
                     const std::string& output_path, const RunOptions& options) {
  // An observer sees the tables after every vector, which only the literal
  // path keeps up to date.
  if (options.engine == Engine::kLiteral || options.observer) {
    return RunFiles<TextInput>(tables, input_path, output_path, options);
  }
  return RunFiles<VectorSource>(tables, input_path, output_path, options);
}

std::string RunVectorText(NetworkTables& tables, std::string_view vectors,
                          const RunOptions& options, RunCounts* counts) {
  RunCounts ignored;
  RunCounts& into = counts ? *counts : ignored;
  if (options.engine == Engine::kLiteral || options.observer) {
    return RunText<TextInput>(tables, vectors, options, into);
  }
  return RunText<VectorSource>(tables, vectors, options, into);
}

}  // namespace gatesim
