/*
 * Fills a report in two steps: the first picks the faults and marks the firsts of their classes,
 * the second simulates them and adds the outcomes and the vector count. The report carries the
 * chosen faults from one to the other, so the choice must come first.
 */
#include "faults/fault_run.h"

#include <algorithm>
#include <chrono>

#include "faults/fault_list.h"
#include "io/quoting.h"
#include "io/text_input.h"

namespace gatesim {

FileStatus ChooseFaults(const NetworkTables& tables, const FaultSelection& selection,
                        FaultReport& report, std::vector<Fault>& whole_list) {
  std::vector<Fault> all;
  if (!selection.fault_list.empty()) {
    std::string text;
    if (FileStatus error = ReadTextFile(selection.fault_list, text)) return error;
    FaultListError bad;
    if (!ReadFaultList(text, tables, all, bad)) {
      return FileError{QuoteFileName(selection.fault_list) + ":" + std::to_string(bad.line),
                       bad.reason, true};
    }
  } else {
    all = FullFaultList(tables);
  }
  // Classes are worked out before the shards are cut. Done per shard, a class spread over two
  // shards would have a first in both and be counted twice.
  const std::vector<std::size_t> first = EquivalentFaults(tables, all);
  const FaultShard shard = selection.shard.value_or(FaultShard{});
  if (selection.shard) {
    report.shard = std::to_string(shard.index) + "/" + std::to_string(shard.count);
  }
  // Stepped without overflow: a count near 2^64 takes one fault at most.
  const std::uint64_t step = std::min<std::uint64_t>(shard.count, all.size());
  // Index 1 of 3 over 8 faults takes 1, 4 and 7. An empty list makes the step 0, but then the loop
  // is not entered.
  for (std::uint64_t f = shard.index; f < all.size(); f += step) {
    report.faults.push_back(all[f]);
    report.first_of_class.push_back(first[f] == f);
  }
  whole_list = std::move(all);
  return std::nullopt;
}

FaultRunResult SimulateFaultRun(NetworkTables& tables, const std::string& vector_file,
                                const FaultSimulationOptions& options, FaultReport& report) {
  FaultRunResult result;
  report.vector_file = vector_file;
  TextInput in;
  if ((result.error = in.Open(vector_file))) return result;
  const auto start = std::chrono::steady_clock::now();
  FaultSimulationResult simulated = SimulateFaults(tables, in, report.faults, options);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  result.seconds = seconds.count();
  // A read error may show only while the simulation reads the file, so it is checked before any
  // outcome moves into the report.
  if ((result.error = in.Error())) return result;
  result.stopped = simulated.stopped;
  if (result.stopped) return result;  // no figures of vectors not simulated
  report.outcomes = std::move(simulated.outcomes);
  report.vectors = simulated.vectors;
  return result;
}

}  // namespace gatesim
