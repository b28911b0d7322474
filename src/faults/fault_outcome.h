// What fault simulation says about one fault, and how one vector's output
// lines decide it: detected where the faulty line differs from the
// fault-free one in an output where both are 0 or 1, possibly detected
// where they differ and one of them is -1.
#pragma once

#include <cstdint>
#include <vector>

#include "network/network_tables.h"

namespace gatesim {

enum class FaultStatus : std::uint8_t { kUndetected, kPossiblyDetected, kDetected };

struct FaultOutcome {
  FaultStatus status = FaultStatus::kUndetected;
  // The first vector (from 1) that detects it, or, when none does, the
  // first that possibly detects it; 0 when undetected.
  std::uint64_t vector = 0;
  bool operator==(const FaultOutcome&) const = default;
};

// How one vector's output values compare.
inline FaultStatus CompareOutputs(const std::vector<LogicValue>& fault_free,
                                  const std::vector<LogicValue>& faulty) {
  FaultStatus found = FaultStatus::kUndetected;
  for (std::size_t i = 0; i < fault_free.size(); ++i) {
    if (fault_free[i] == faulty[i]) continue;
    if (fault_free[i] == kUndefined || faulty[i] == kUndefined) {
      found = FaultStatus::kPossiblyDetected;
    } else {
      return FaultStatus::kDetected;
    }
  }
  return found;
}

// Takes one vector's comparison into `outcome` (vector numbered from 1).
inline void Record(FaultOutcome& outcome, FaultStatus seen, std::uint64_t vector) {
  if (seen == FaultStatus::kDetected && outcome.status != FaultStatus::kDetected) {
    outcome = {seen, vector};
  } else if (seen == FaultStatus::kPossiblyDetected && outcome.status == FaultStatus::kUndetected) {
    outcome = {seen, vector};
  }
}

}  // namespace gatesim
