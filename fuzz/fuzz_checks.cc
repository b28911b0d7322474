#include "fuzz_checks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "io/text_input.h"
#include "network/description_reader.h"
#include "network/table_dump.h"
#include "run/vector_run.h"
#include "simulation/evaluation.h"

namespace gatesim::fuzz {
namespace {

// More steps rarely reach new states and make slow inputs slower.
constexpr std::size_t kMaxSteps = 12;

enum Step : std::uint8_t { kLoad = 0, kRun = 1, kEvaluate = 2, kDump = 3 };

// One text of a session input: up to a backslash followed by any other byte
// (both consumed); two backslashes stand for one.
std::string TakeText(std::string_view& rest) {
  std::string text;
  while (!rest.empty()) {
    char next = rest.front();
    rest.remove_prefix(1);
    if (next == '\\' && !rest.empty()) {
      next = rest.front();
      rest.remove_prefix(1);
      if (next != '\\') break;
    }
    text += next;
  }
  return text;
}

std::string Quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

std::size_t CountUndefined(const NetworkTables& tables) {
  std::size_t count = 0;
  for (const auto& [name, value] : tables.Signals) count += value == kUndefined;
  return count;
}

bool AllOutputsDefined(const NetworkTables& tables) {
  for (std::string_view name : tables.OutputNames) {
    auto found = tables.Signals.find(name);
    if (found == tables.Signals.end() || found->second == kUndefined) return false;
  }
  return true;
}

// Splits one output line into values; false when it holds anything but
// "-1", "0" and "1".
bool ParseLine(std::string_view line, std::vector<LogicValue>& values) {
  values.clear();
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '0' || line[i] == '1') {
      values.push_back(line[i] - '0');
    } else if (line[i] == '-' && i + 1 < line.size() && line[i + 1] == '1') {
      values.push_back(kUndefined);
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

// A run of L characters (after line-end translation) over n inputs prints
// ceil((L + 1) / (n + 1)) lines, each with one value per output name; the
// last line shows what Signals holds afterwards.
std::string CheckRunOutput(const NetworkTables& tables, std::string_view vectors,
                           const std::string& output) {
  std::string text(vectors);
  TranslateLineEnds(text);
  std::size_t group = tables.InputNames.size() + 1;
  std::size_t expected_lines = (text.size() + 1 + group - 1) / group;
  if (output.empty() || output.back() != '\n') return "run output does not end with a line feed";
  std::size_t lines = 0;
  std::vector<LogicValue> values;
  for (std::size_t start = 0; start < output.size(); ++lines) {
    std::size_t end = output.find('\n', start);
    if (!ParseLine(std::string_view(output).substr(start, end - start), values)) {
      return "output line " + std::to_string(lines + 1) + " holds something but -1, 0 and 1";
    }
    if (values.size() != tables.OutputNames.size()) {
      return "output line " + std::to_string(lines + 1) + " has " + std::to_string(values.size()) +
             " values for " + std::to_string(tables.OutputNames.size()) + " outputs";
    }
    start = end + 1;
  }
  if (lines != expected_lines) {
    return "run printed " + std::to_string(lines) + " lines, expected " +
           std::to_string(expected_lines) + " for " + std::to_string(text.size()) +
           " characters and " + std::to_string(tables.InputNames.size()) + " inputs";
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (tables.Signals.at(std::string(tables.OutputNames[i])) != values[i]) {
      return "last output line differs from Signals for " + Quoted(tables.OutputNames[i]);
    }
  }
  return "";
}

// Sets every input to `value` and evaluates once. The call must end after at
// most one pass more than there were undefined signals (every pass but the
// last defines one), and when it leaves an output undefined another pass
// must be unable to define anything: loops, oscillators and undriven outputs
// all end this way.
std::string CheckEvaluation(NetworkTables& tables, LogicValue value) {
  for (std::string_view name : tables.InputNames) ValueOf(tables.Signals, name) = value;
  std::size_t undefined = CountUndefined(tables);
  std::uint64_t passes = EvaluateNetwork(tables);
  if (passes == 0 || passes > undefined + 1) {
    return "EvaluateNetwork ran " + std::to_string(passes) + " passes with " +
           std::to_string(undefined) + " undefined signals";
  }
  if (!AllOutputsDefined(tables)) {
    // Defined outputs may still change from pass to pass (an oscillator
    // does); only the undefined ones must stay so.
    NetworkTables again = tables;
    if (EvaluatePass(again)) return "EvaluateNetwork stopped while a pass could still define";
    for (std::string_view output : tables.OutputNames) {
      const std::string name(output);
      if (tables.Signals.at(name) == kUndefined && again.Signals.at(name) != kUndefined) {
        return "an output left undefined was defined by a further pass: " + Quoted(name);
      }
    }
  }
  return "";
}

// The vector text of a run step whose upper bits are not 0: the text
// repeated or cut to 130 vectors (a block of 128 and a short one)
// with undefined characters, at a rate of 0.1% to 50% chosen by the bits in
// positions a small generator picks, or in one whole column.
std::string UndefinedRich(std::string_view vectors, std::size_t inputs, unsigned choice) {
  constexpr std::size_t kVectors = 130;
  constexpr std::size_t kMaxBytes = 1 << 16;
  std::string text(vectors);
  TranslateLineEnds(text);
  text += '\n';
  const std::size_t stride = inputs + 1;
  const std::size_t wanted = std::min(kVectors * stride, kMaxBytes);
  while (text.size() < wanted) text += text;
  text.resize(wanted);  // more vectors only make the literal run slower
  static constexpr unsigned kPerMille[] = {1, 10, 50, 100, 250, 500};
  const unsigned kind = (choice - 1) % 7;
  std::uint32_t random = static_cast<std::uint32_t>(text.size()) * 2654435761u + choice;
  for (std::size_t i = 0; i < text.size(); ++i) {
    random = random * 1664525u + 1013904223u;
    const bool undefined =
        kind == 6 ? i % stride == choice % stride : (random >> 8) % 1000 < kPerMille[kind];
    if (undefined && text[i] != '\n') text[i] = 'x';
  }
  return text;
}

// The compiled engine must give the literal run's bytes and counts and leave
// the same tables.
std::string CheckRun(NetworkTables& tables, std::string_view vectors) {
  NetworkTables compiled_tables = tables;
  RunOptions literal;
  literal.engine = Engine::kLiteral;
  RunCounts literal_counts, compiled_counts;
  std::string output = RunVectorText(tables, vectors, literal, &literal_counts);
  // Blocks as wide as the engine chooses, or at most 1, 2 or 4 words, as it
  // takes them for larger networks.
  RunOptions compiled;
  compiled.block_words = std::array<std::size_t, 4>{0, 1, 2, 4}[vectors.size() % 4];
  std::string compiled_output = RunVectorText(compiled_tables, vectors, compiled, &compiled_counts);
  if (std::string broken = CheckRunOutput(tables, vectors, output); !broken.empty()) return broken;
  if (compiled_output != output) return "compiled engine printed other lines than the literal run";
  if (compiled_counts.passes != literal_counts.passes ||
      compiled_counts.gate_evaluations != literal_counts.gate_evaluations) {
    return "compiled engine counted " + std::to_string(compiled_counts.passes) +
           " passes, the literal run " + std::to_string(literal_counts.passes);
  }
  if (compiled_tables.Signals != tables.Signals ||
      compiled_tables.InputNames != tables.InputNames ||
      compiled_tables.OutputNames != tables.OutputNames ||
      compiled_tables.GateList != tables.GateList) {
    return "compiled engine left other tables than the literal run";
  }
  return "";
}

std::string LoadText(NetworkTables& tables, std::string text) {
  TranslateLineEnds(text);
  std::size_t inputs = tables.InputNames.size();
  std::size_t outputs = tables.OutputNames.size();
  std::size_t gates = tables.GateList.size();
  LoadDescriptionText(tables, text);
  if (tables.InputNames.size() < inputs || tables.OutputNames.size() < outputs ||
      tables.GateList.size() < gates) {
    return "a load removed entries from the lists";
  }
  return "";
}

}  // namespace

std::string CheckTables(const NetworkTables& tables) {
  for (const auto& list : {&tables.InputNames, &tables.OutputNames}) {
    for (std::string_view name : *list) {
      if (!tables.Signals.contains(name)) return "listed name is not a signal: " + Quoted(name);
    }
  }
  for (const auto& [name, value] : tables.Signals) {
    if (value != kUndefined && value != 0 && value != 1) {
      return "signal " + Quoted(name) + " holds " + std::to_string(value);
    }
  }
  for (std::size_t i = 0; i < tables.GateList.size(); ++i) {
    const GateRecord& gate = tables.GateList[i];
    // A signal named "typ" replaces the type with its role, so "typ" may hold
    // any text; every other key is a signal and holds a role.
    if (!gate.contains(kTypeKey)) return "gate " + std::to_string(i) + " has no \"typ\"";
    for (const auto& [key, text] : gate) {
      if (key != kTypeKey && text != kRoleIn && text != kRoleOut) {
        return "gate " + std::to_string(i) + " holds " + Quoted(text) + " for " + Quoted(key);
      }
    }
  }
  return "";
}

std::string CheckDescription(std::string_view bytes) {
  NetworkTables tables;
  if (std::string broken = LoadText(tables, std::string(bytes)); !broken.empty()) return broken;
  if (std::string broken = CheckTables(tables); !broken.empty()) return broken;
  if (DumpTables(tables).empty()) return "empty dump";
  return "";
}

std::string CheckSession(std::string_view bytes) {
  std::string description = TakeText(bytes);
  std::string vectors = TakeText(bytes);
  std::vector<std::uint8_t> script(bytes.begin(), bytes.end());
  if (script.empty()) script = {kLoad, kRun};
  if (script.size() > kMaxSteps) script.resize(kMaxSteps);

  NetworkTables tables;
  for (std::uint8_t byte : script) {
    std::string broken;
    switch (static_cast<Step>(byte % 4)) {
      case kLoad:
        broken = LoadText(tables, description);
        break;
      case kRun:
        broken = byte >> 2 ? CheckRun(tables, UndefinedRich(vectors, tables.InputNames.size(),
                                                            static_cast<unsigned>(byte >> 2)))
                           : CheckRun(tables, vectors);
        break;
      case kEvaluate:
        // The upper bits pick the value every input gets: -1, 0 or 1.
        broken = CheckEvaluation(tables, static_cast<LogicValue>((byte >> 2) % 3) - 1);
        break;
      case kDump:
        if (DumpTables(tables).empty()) broken = "empty dump";
        break;
    }
    if (broken.empty()) broken = CheckTables(tables);
    if (!broken.empty()) return "step " + std::to_string(byte % 4) + ": " + broken;
  }
  return "";
}

}  // namespace gatesim::fuzz
