/*
 * Turns a finished proof into words: a verdict line, counterexample cubes and a list of suspects
 * for reading, and a flat entry for a test report. VerdictText() and ReportEntry() only read the
 * result. Cubes go through Cell() in both the NAME=VALUE and the compact form, so a free input
 * looks the same in each.
 */
#include "prove/proof_text.h"

#include "io/quoting.h"
#include "prove/cube_shrink.h"
#include "tables/table_check.h"

namespace gatesim::prove {
namespace {

// The s is left off for exactly 1: 0 gives "0 outputs", 1 gives "1 output".
std::string Plural(std::uint64_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// kFree has to be tested first, since the addition gives a digit only for 0 and 1.
char Cell(std::int8_t value) { return value == kFree ? '*' : static_cast<char>('0' + value); }

}  // namespace

std::string CubeText(const std::vector<std::string>& inputs, const std::vector<std::int8_t>& cube) {
  std::string text;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // Paired by position: cube needs a value for each input, as the bound comes from inputs alone.
    text += (i == 0 ? "" : " ") + ShowName(inputs[i]) + "=" + Cell(cube[i]);
  }
  return text;
}

std::string CubeCells(const std::vector<std::int8_t>& cube) {
  std::string cells;
  for (std::int8_t value : cube) cells += Cell(value);
  return cells;
}

std::string SuspectsText(const std::vector<Suspect>& suspects, std::size_t most) {
  std::string text;
  for (std::size_t i = 0; i < suspects.size() && i < most; ++i) {
    text += (i == 0 ? "" : ", ") + std::string("gate ") + std::to_string(suspects[i].gate) + " (" +
            std::string(GateTypeName(suspects[i].type)) + ", " + QuoteName(suspects[i].output) +
            ")";
  }
  return text;
}

std::string VerdictText(const ProofResult& result, std::uint64_t limit) {
  switch (result.verdict) {
    case Verdict::kEquivalent:
      return "equivalent: " + Plural(result.outputs, "output") + " equal on every row";
    case Verdict::kDiffers:
      // One differing output settles the verdict, so others may still be open and are counted
      // apart.
      return "differs: " + std::to_string(result.differing) + " of " +
             Plural(result.outputs, "output") + " differ" +
             (result.open.empty() ? "" : ", " + std::to_string(result.open.size()) + " undecided");
    case Verdict::kUndecided:
      break;
  }
  // Names the first open output, so open must not be empty when the verdict is kUndecided.
  return "undecided: output " + QuoteName(result.open.front()) + " needs more than " +
         std::to_string(limit) + " conflicts (--prove-limit); " +
         std::to_string(result.proved_equal) + " of " + Plural(result.outputs, "output") +
         " proved equal";
}

ProofEntry ReportEntry(const ProofResult& result, const std::vector<std::string>& inputs,
                       const std::string& message) {
  ProofEntry entry;
  entry.verdict = result.verdict == Verdict::kEquivalent ? "equivalent"
                  : result.verdict == Verdict::kDiffers  ? "differs"
                                                         : "undecided";
  entry.message = message;
  entry.inputs = inputs;
  // rows and outputs grow together: the same index in both belongs to one counterexample.
  for (const CounterexampleRow& row : result.counterexamples) {
    entry.rows.push_back(CubeCells(row.values));
    entry.outputs.push_back(row.output);
  }
  for (const Suspect& suspect : result.suspects) {
    entry.suspects.push_back(
        {suspect.gate, std::string(GateTypeName(suspect.type)), suspect.output});
  }
  return entry;
}

}  // namespace gatesim::prove
