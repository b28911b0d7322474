/*
 * Runs vectors from file to file or from text to a string, in the same shape both times: open a
 * Reader, build a sink for the lines, and let RunWith connect the two. The Reader type picks the
 * path, TextInput for the literal evaluation on the tables and VectorSource for the compiled
 * engine. The literal path does not clear Signals between vectors, so each one starts from the
 * values the last one left.
 */
#include "simulation/vector_run.h"

#include <cerrno>

#include "engine/compiled_run.h"
#include "engine/vector_source.h"
#include "io/output_file.h"
#include "io/text_input.h"
#include "simulation/evaluation.h"
#include "simulation/logic_text.h"

namespace gatesim {
namespace {

constexpr const char* kStandardOutput = "standard output";

// Reads one vector into Signals; every vector takes one character more than
// it has inputs.
void ReadVector(NetworkTables& tables, TextInput& in) {
  int c = in.Get();
  // Values go straight into Signals, so a name listed twice ends up with its later character.
  for (const std::string& name : tables.InputNames) {
    tables.Signals[name] =
        c == kEndOfFile ? kUndefined : ValueOfCharacter(static_cast<unsigned char>(c));
    c = in.Get();
  }
}

void FormatOutputs(NetworkTables& tables, std::string& line) {
  line.clear();
  for (const std::string& name : tables.OutputNames) AppendValue(line, tables.Signals[name]);
  line += '\n';
}

// The literal run: every vector of `in` through EvaluateNetwork.
void RunLiteral(NetworkTables& tables, TextInput& in, RunCounts& counts, const LineSink& sink,
                VectorObserver* observer) {
  std::string line;
  while (!in.AtEnd()) {
    ReadVector(tables, in);
    std::uint64_t passes = EvaluateNetwork(tables);
    ++counts.vectors;
    counts.passes += passes;
    counts.gate_evaluations += passes * tables.GateList.size();
    FormatOutputs(tables, line);
    // The count is already raised, so counts that start at 0 number the first vector 1. The
    // observer also sees a vector whose line the sink then refuses.
    if (observer) observer->OnVector(counts.vectors, tables, line);
    if (!sink(line)) return;
  }
}

// The overloads are resolved by the reader's type. This one passes the observer on, the other the
// progress callback.
void RunWith(NetworkTables& tables, TextInput& in, const RunOptions& options, RunCounts& counts,
             const LineSink& sink) {
  RunLiteral(tables, in, counts, sink, options.observer);
}

void RunWith(NetworkTables& tables, VectorSource& in, const RunOptions& options, RunCounts& counts,
             const LineSink& sink) {
  RunCompiled(tables, in, counts, sink, options.progress);
}

// The input is opened first: when it cannot be, the output file is not
// touched.
template <typename Reader>
RunResult RunFiles(NetworkTables& tables, const std::string& input_path,
                   const std::string& output_path, const RunOptions& options) {
  RunResult result;
  Reader in;
  if ((result.error = in.Open(input_path))) return result;
  OutputFile out;
  if ((result.error = out.Open(output_path, input_path))) return result;

  FileStatus echo_error;
  // The echo comes first: if it fails, the line does not reach the output file and the run stops.
  LineSink sink = [&](std::string_view line) {
    if (options.echo) {
      if (std::fwrite(line.data(), 1, line.size(), options.echo) != line.size() ||
          (options.flush_echo_each_line && std::fflush(options.echo) != 0)) {
        // errno is read at once, before another library call can change it.
        echo_error = StreamErrorFromErrno(kStandardOutput, errno);
        return false;
      }
    }
    out.Write(line);
    return !out.Failed();
  };
  RunWith(tables, in, options, result.counts, sink);

  // The sink only says that writing failed; the error to report comes from Close(), which is
  // called however the run ended.
  FileStatus output_error = out.Close();
  // When several things failed, one error is kept: input before output, output before echo.
  if (in.Error()) {
    result.error = in.Error();
  } else if (output_error) {
    result.error = output_error;
  } else {
    result.error = echo_error;
  }
  return result;
}

template <typename Reader>
std::string RunText(NetworkTables& tables, std::string_view vectors, const RunOptions& options,
                    RunCounts& counts) {
  Reader in;
  in.OpenMemory(std::string(vectors));
  std::string output;
  // This sink never stops the run, so the text is used up to its end.
  LineSink sink = [&](std::string_view line) {
    output += line;
    return true;
  };
  RunWith(tables, in, options, counts, sink);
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
  // Without a caller's counts they go to a local that is dropped. The literal path adds to the
  // counts it is given and does not reset them.
  RunCounts& into = counts ? *counts : ignored;
  // The same choice as in RunVectors, so an observer gets the literal path here too.
  if (options.engine == Engine::kLiteral || options.observer) {
    return RunText<TextInput>(tables, vectors, options, into);
  }
  return RunText<VectorSource>(tables, vectors, options, into);
}

}  // namespace gatesim
