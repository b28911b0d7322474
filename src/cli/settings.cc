/*
 * Folds one action at a time into the settings in force, a later value replacing an earlier one;
 * false tells Session::Carry to carry the action out instead.
 */
#include "cli/settings.h"

namespace gatesim {

bool Settings::Apply(const Action& action) {
  using Kind = Action::Kind;
  switch (action.kind) {
    case Kind::kOutput:
      output = action.file;
      // Lets a test tell a requested file from the default, even when both names are equal.
      output_given = true;
      return true;
    case Kind::kExpect:
      expected = action.file;
      return true;
    case Kind::kVcd:
      vcd = action.file;
      return true;
    case Kind::kFormat:
      format = action.file;
      return true;
    case Kind::kCount:
      count = action.number;
      return true;
    case Kind::kSeed:
      seed = action.number;
      return true;
    case Kind::kReference:
      reference = action.file;
      // Fixed now, as loading waits for the first test: a later --reference-format leaves this
      // reference alone.
      format_of_reference = reference_format;
      return true;
    case Kind::kReferenceFormat:
      reference_format = action.file;
      return true;
    case Kind::kFaults:
      faults = action.file;
      return true;
    case Kind::kFaultsFormat:
      faults_format = action.file;
      return true;
    case Kind::kFaultList:
      fault_selection.fault_list = action.file;
      return true;
    case Kind::kFaultShard:
      fault_selection.shard = action.shard;
      return true;
    default:
      return ApplyProofSetting(action);
  }
}

bool Settings::ApplyProofSetting(const Action& action) {
  if (action.kind == Action::Kind::kCounterexample) {
    counterexample = action.file;
    return true;
  }
  if (action.kind == Action::Kind::kProveLimit) {
    prove_limit = action.number;
    return true;
  }
  // A setting kind handled in neither function would reach Carry's default branch and write
  // vectors.
  return false;
}

}  // namespace gatesim
