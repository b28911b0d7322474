// --prove: the library proves or refutes; here what the command says of
// it, the counterexample table it writes and the report's entry.
#include <algorithm>

#include "cli/interrupt.h"
#include "cli/session.h"
#include "io/quoting.h"
#include "io/whole_file.h"
#include "prove/counterexample_table.h"
#include "prove/cube_shrink.h"
#include "prove/proof.h"
#include "prove/proof_text.h"
#include "tables/network_ports.h"

namespace gatesim {
namespace {

// The message names the first few; the report has them all.
constexpr std::size_t kSuspectsShown = 3;

}  // namespace

// What the command says of each counterexample's example row, as the
// engine ran it.
void Session::TellExample(const std::string& shown, const TestTable& table,
                          const RowVerdict& verdict, const prove::CounterexampleRow& cube,
                          std::size_t number) {
  if (report) report->AddRow(table, verdict);
  const std::string which = shown + ": counterexample " + std::to_string(number);
  std::fprintf(err, "%s: every row of (%s) differs from the reference\n", which.c_str(),
               prove::CubeText(proof_inputs, cube.values).c_str());
  for (const NameMismatch& mismatch : verdict.against_reference) {
    // Only the cube's own output is told here, though against_reference may name others that
    // differ in the same row.
    if (mismatch.name != cube.output) continue;
    // Any value below 0 prints as -1, so a -2 would look the same; 0 and 1 print as they are.
    auto value = [](int v) { return v < 0 ? std::string("-1") : std::to_string(v); };
    std::fprintf(err, "%s, row (%s): output %s expected %s (the reference), got %s\n",
                 which.c_str(), ShowInputs(table, *verdict.row).c_str(),
                 QuoteName(mismatch.name).c_str(), value(mismatch.expected).c_str(),
                 value(mismatch.got).c_str());
  }
}

// The verdict, the suspects and the counterexample table.
FileStatus Session::TellProof(const std::string& shown, const prove::ProofResult& result) {
  const std::string verdict = prove::VerdictText(result, settings.prove_limit);
  if (result.verdict == prove::Verdict::kDiffers && !result.suspects.empty()) {
    Tell(shown + ": --prove: gates to suspect, best first: " +
         prove::SuspectsText(result.suspects, kSuspectsShown));
  }
  Tell(shown + ": --prove: " + verdict);
  if (report) report->EndProof(prove::ReportEntry(result, proof_inputs, verdict));
  // Both flags only ever go from false to true here, so a later proof that succeeds does not hide
  // an earlier difference or an undecided one.
  any_mismatch = any_mismatch || result.verdict == prove::Verdict::kDiffers;
  any_undecided = any_undecided || result.verdict == prove::Verdict::kUndecided;
  // Without a difference the counterexample file is not touched, so a table from an earlier
  // command stays as it was.
  if (result.verdict != prove::Verdict::kDiffers || settings.counterexample.empty()) {
    return std::nullopt;
  }
  std::string problem;
  std::optional<std::string> text = prove::CounterexampleText(
      proof_inputs, DistinctNames(tables.OutputNames), result.counterexamples, problem);
  if (!text) return FileError{settings.counterexample, problem};
  return WriteWholeFile(settings.counterexample, *text, ReportMode(settings.counterexample));
}

FileStatus Session::Prove() {
  if (FileStatus error = LoadReference()) return error;
  // Set before Prove runs, because TellExample and TellProof read this member to name the inputs
  // of cubes, and the name check below needs it too.
  proof_inputs = PrimaryInputs(tables);
  if (FileStatus error = CheckReferenceNames(proof_inputs, true)) return error;
  if (reference->OutputNames.empty()) {
    return FileError{settings.reference, "has no outputs, so no output can be compared with it"};
  }
  const std::string shown = QuoteFileName(settings.reference);
  prove::ProofSetup setup;
  setup.network = &tables;
  setup.reference = reference.get();
  setup.inputs = proof_inputs;
  // The limit is unsigned and the solver's field signed: 2^63 would turn negative in the cast, so
  // it is first cut to 2^63 - 1.
  setup.conflict_limit =
      static_cast<std::int64_t>(std::min<std::uint64_t>(settings.prove_limit, INT64_MAX));
  // Opened before the proof starts, since the rows that TellExample adds belong to this entry,
  // which TellProof ends.
  if (report) report->BeginTest(shown, "proof");
  prove::ProofResult result;
  std::size_t told = 0;
  // Called while Prove is still running: counterexample number told must already be in result when
  // its example arrives, and examples must come in the order of that list. The first call reads
  // index 0 and is shown as counterexample 1. The captures are references to locals, so setup must
  // not outlive this function.
  setup.example = [&](const TestTable& table, const RowVerdict& verdict) {
    TellExample(shown, table, verdict, result.counterexamples[told], told + 1);
    ++told;
  };
  // Lives until TellProof has returned, so a signal that comes while the counterexample table is
  // written sets the flag and does not end the process halfway.
  InterruptGuard interruptible;
  setup.stop = InterruptGuard::Flag();
  std::optional<prove::ProofError> error = prove::Prove(setup, result);
  // Tested before any error: an interrupted proof has no verdict to tell, and it leaves
  // any_mismatch, any_undecided and the table alone.
  if (result.stopped) return std::nullopt;
  // The two refusals differ in whom they name: this one the reference file, the next one the
  // option, as there the network under test is the cause.
  if (error && error->in_reference) {
    return FileError{settings.reference,
                     "--prove cannot cover this network, whose outputs may "
                     "depend on earlier rows: " +
                         error->message};
  }
  if (error && error->refused) {
    return FileError{"--prove",
                     "the network's outputs may depend on earlier rows, which a "
                     "proof cannot cover: " +
                         error->message,
                     true};
  }
  if (error) return FileError{shown, error->message, true};
  return TellProof(shown, result);
}

}  // namespace gatesim
