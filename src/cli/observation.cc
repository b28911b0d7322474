/*
 * Passes each vector of a run on to the explainer and the waveform writer, whichever are in force.
 * Open must come before Observer, which tells from vcd_open_ whether a waveform is wanted.
 */
#include "cli/observation.h"

namespace gatesim {

Observation::Observation(Session& session)
    : session_(session), explainer_([&session](const std::string& line) { session.Tell(line); }) {}

FileStatus Observation::Open() {
  if (session_.settings.vcd.empty()) return std::nullopt;
  if (FileStatus error = vcd_.Open(session_.settings.vcd)) return error;
  vcd_open_ = true;
  return std::nullopt;
}

VectorObserver* Observation::Observer() { return session_.explain || vcd_open_ ? this : nullptr; }

FileStatus Observation::Close() {
  if (!vcd_open_) return std::nullopt;
  // Cleared first, so a second Close, or one after a failed Open, does nothing.
  vcd_open_ = false;
  return vcd_.Close();
}

void Observation::OnVector(std::uint64_t vector_number, const NetworkTables& tables,
                           std::string_view line) {
  if (session_.explain) explainer_.OnVector(vector_number, tables, line);
  if (vcd_open_) vcd_.OnVector(vector_number, tables, line);
}

}  // namespace gatesim
