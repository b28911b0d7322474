// The settings in force at a point of a command line: what the settings
// before it left. The command, the walk over its files and the checks of
// the command line all step through the actions with one of these, so
// they agree on what applies to each action.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/action_table.h"
#include "faults/fault_run.h"
#include "prove/proof.h"

namespace gatesim {

struct Settings {
  std::string output = kDefaultOutputFile;
  bool output_given = false;            // by an --output before
  std::string expected;                 // empty: no checking
  std::string vcd;                      // empty: no waveform
  std::string format = kDefaultFormat;  // of the imports that follow
  std::uint64_t count = kDefaultVectorCount;
  std::uint64_t seed = kDefaultSeed;
  std::string reference;  // empty: no reference
  std::string reference_format = kDefaultFormat;
  std::string format_of_reference = kDefaultFormat;  // as it was when --reference was given
  std::string faults;                                // empty: no fault report
  std::string faults_format = kDefaultFaultsFormat;
  FaultSelection fault_selection;
  std::string counterexample;  // empty: none written
  std::uint64_t prove_limit = prove::kDefaultConflictLimit;

  // Takes a setting into force; other actions change nothing. True when
  // `action` was a setting.
  bool Apply(const Action& action);

 private:
  bool ApplyProofSetting(const Action& action);
};

}  // namespace gatesim
