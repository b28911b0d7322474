// The fault report of a run, as JSON or as text for people (docs/faults.md
// shows both). A caller may rely on: the counts add up (total = detected +
// possibly detected + undetected), coverage is detected / total (0 for an
// empty list), the list keeps the order of the faults given, and an
// undetected fault shows its name and status only. The JSON names a fault
// as ShownFaultName() does (fault.h), so that distinct faults stay distinct
// and a fault list reads them back; the text shows the name's bytes as they
// are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "faults/fault.h"
#include "faults/fault_outcome.h"

namespace gatesim {

struct FaultReport {
  std::string vector_file;  // as the command names it
  std::uint64_t vectors = 0;
  std::string shard;     // "K/N", or empty for the whole list
  std::string shard_of;  // with a shard: what the shards share (shard_identity.h)
  std::vector<Fault> faults;
  std::vector<FaultOutcome> outcomes;  // per fault
  // Per fault: the first of its class in the whole list, so that the
  // collapsed counts add up over shards.
  std::vector<bool> first_of_class;
  std::optional<double> seconds;  // with --stats
};

struct FaultCounts {
  std::uint64_t total = 0, detected = 0, possibly_detected = 0, undetected = 0;
  double Coverage() const { return total == 0 ? 0.0 : static_cast<double>(detected) / total; }
};

// Over every fault, or over those first of their class.
FaultCounts CountFaults(const FaultReport& report, bool collapsed);

std::string FaultReportJson(const FaultReport& report);
std::string FaultReportText(const FaultReport& report);

}  // namespace gatesim
