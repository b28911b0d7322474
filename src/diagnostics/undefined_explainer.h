// Explains why an output stayed undefined after a vector: follows it back
// through the gates that drive it, from each gate to its first undefined
// input, until a signal that no gate defined (given -1 by the vector, driven
// by nothing, computed by a gate of unknown type, or caught in a loop).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/literal_run.h"

namespace gatesim {

// Reports one line per undefined output of every vector, such as
// "vector 2: output 'Y' is undefined: gate 2 (not) waits for 'M'; gate 1
// (and) waits for 'B'; 'B' is given -1 by the vector and driven by no gate".
// Gates are numbered from 1 in list order. The tables must not change
// between the vectors of one run, which a run guarantees.
class UndefinedExplainer : public VectorObserver {
 public:
  explicit UndefinedExplainer(std::function<void(const std::string&)> report)
      : report_(std::move(report)) {}

  void OnVector(std::uint64_t vector_number, const NetworkTables& tables,
                std::string_view line) override;

  // Why `name` is undefined in `tables`.
  std::string Explain(const NetworkTables& tables, const std::string& name);

 private:
  void IndexDrivers(const NetworkTables& tables);
  std::string Trace(const NetworkTables& tables, const std::string& name,
                    std::vector<std::string>& visited);

  std::function<void(const std::string&)> report_;
  bool indexed_ = false;
  // Views of the tables' names, which stay put while a run goes on: an
  // explainer serves one run.
  struct Driver {
    std::string_view name;
    std::size_t gate;  // position in GateList
    bool operator<(const Driver& other) const {
      return name != other.name ? name < other.name : gate < other.gate;
    }
  };
  std::vector<Driver> drivers_;           // sorted
  std::vector<std::string_view> inputs_;  // sorted, each name once
};

}  // namespace gatesim
