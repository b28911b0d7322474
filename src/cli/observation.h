// What watches the vectors of a run or a test besides its lines: the
// explanations of --explain on standard error and the waveform of --vcd.
// With either, the run takes the literal path, which keeps every value in
// the tables after each vector.
#pragma once

#include <string>

#include "cli/session.h"
#include "diagnostics/undefined_explainer.h"
#include "diagnostics/vcd_writer.h"
#include "simulation/literal_run.h"

namespace gatesim {

class Observation : public VectorObserver {
 public:
  explicit Observation(Session& session);

  // Creates the waveform file when one is in force; call once the inputs of
  // the run are known to be readable.
  FileStatus Open();
  // nullptr when nothing watches: the run may take the compiled engine.
  VectorObserver* Observer();
  // Ends the waveform; the first failure of its file.
  FileStatus Close();

  void OnVector(std::uint64_t vector_number, const NetworkTables& tables,
                std::string_view line) override;

 private:
  Session& session_;
  UndefinedExplainer explainer_;
  VcdWriter vcd_;
  bool vcd_open_ = false;
};

}  // namespace gatesim
