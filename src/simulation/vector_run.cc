#include "simulation/vector_run.h"

#include <cerrno>

#include "network/text_input.h"
#include "simulation/evaluation.h"
#include "simulation/output_file.h"

namespace gatesim {
namespace {

constexpr const char* kStandardOutput = "standard output";

LogicValue ValueOf(int character) {
  if (character == '0') return 0;
  if (character == '1') return 1;
  return kUndefined;
}

void AppendValue(std::string& line, LogicValue value) {
  if (value == kUndefined) {
    line += "-1";
  } else {
    line += static_cast<char>('0' + value);
  }
}

// Reads one vector into Signals; every vector takes one character more than
// it has inputs.
void ReadVector(NetworkTables& tables, TextInput& in) {
  int c = in.Get();
  for (const std::string& name : tables.InputNames) {
    tables.Signals[name] = ValueOf(c);
    c = in.Get();
  }
}

void FormatOutputs(NetworkTables& tables, std::string& line) {
  line.clear();
  for (const std::string& name : tables.OutputNames) AppendValue(line, tables.Signals[name]);
  line += '\n';
}

// Runs every vector of `in`; `emit` gets each line and returns false to stop.
template <typename Emit>
void RunLoop(NetworkTables& tables, TextInput& in, RunResult& result, Emit emit) {
  std::string line;
  while (!in.AtEnd()) {
    ReadVector(tables, in);
    std::uint64_t passes = EvaluateNetwork(tables);
    ++result.vectors;
    result.passes += passes;
    result.gate_evaluations += passes * tables.GateList.size();
    FormatOutputs(tables, line);
    if (!emit(line)) return;
  }
}

}  // namespace

RunResult RunVectors(NetworkTables& tables, const std::string& input_path,
                     const std::string& output_path, const RunOptions& options) {
  RunResult result;
  TextInput in;
  if ((result.error = in.Open(input_path))) return result;
  OutputFile out;
  if ((result.error = out.Open(output_path, input_path))) return result;

  FileStatus echo_error;
  RunLoop(tables, in, result, [&](std::string_view line) {
    if (options.echo) {
      if (std::fwrite(line.data(), 1, line.size(), options.echo) != line.size() ||
          (options.flush_echo_each_line && std::fflush(options.echo) != 0)) {
        echo_error = ErrorFromErrno(kStandardOutput, errno);
        return false;
      }
    }
    out.Write(line);
    return !out.Failed();
  });

  FileStatus output_error = out.Close();
  if (in.Error()) {
    result.error = in.Error();
  } else if (output_error) {
    result.error = output_error;
  } else {
    result.error = echo_error;
  }
  return result;
}

std::string RunVectorText(NetworkTables& tables, std::string_view vectors) {
  TextInput in;
  in.OpenMemory(std::string(vectors));
  RunResult result;
  std::string output;
  RunLoop(tables, in, result, [&](std::string_view line) {
    output += line;
    return true;
  });
  return output;
}

}  // namespace gatesim
