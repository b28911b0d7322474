// Writes a run as a Value Change Dump waveform: one time step per vector,
// every signal a one-bit variable (0, 1, or x for -1), in three scopes:
// inputs, outputs and internal signals. A name in both lists appears in both
// scopes as one variable. Only changes are written after the first step, so
// the file grows with activity and memory stays flat in the number of
// vectors.
//
// The variables are fixed when the run's first vector arrives: every name in
// Signals and every name a gate record holds (a name that a look-up has not
// entered yet shows as x until it is entered). They are views of the tables'
// own names, which stay put while a run goes on: a writer serves one run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "io/output_file.h"
#include "simulation/literal_run.h"

namespace gatesim {

class VcdWriter : public VectorObserver {
 public:
  // Creates or empties the file.
  FileStatus Open(const std::string& path);

  void OnVector(std::uint64_t vector_number, const NetworkTables& tables,
                std::string_view line) override;

  // Writes the end of the dump and closes the file; returns the first failure.
  FileStatus Close();

 private:
  struct Variable {
    std::string_view name;
    std::string code;
    const LogicValue* slot = nullptr;  // the Signals entry once it exists
    char shown = 0;                    // last value written
  };

  void WriteHeader(const NetworkTables& tables);

  OutputFile file_;
  std::vector<Variable> variables_;
  bool header_written_ = false;
  std::string buffer_;
};

// The name as a VCD reference: printable characters other than blanks,
// "\" and brackets stand as they are; every other byte becomes \xHH; the
// empty name becomes \x.
std::string VcdReference(std::string_view name);

}  // namespace gatesim
