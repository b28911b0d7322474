/*
 * Counts a finished run's outcomes and lays them out as JSON or as text. Both layouts take the
 * counts twice from one helper, over every fault and over the first of each class, then walk the
 * fault list and look up the outcome with the same index. The lists in the report are thus
 * parallel: outcomes must be filled in, one per fault, before either layout is asked for.
 */
#include "faults/fault_report.h"

#include <nlohmann/json.hpp>

namespace gatesim {
namespace {

using Json = nlohmann::ordered_json;

const char* StatusName(FaultStatus status) {
  switch (status) {
    case FaultStatus::kDetected:
      return "detected";
    case FaultStatus::kPossiblyDetected:
      return "possibly detected";
    case FaultStatus::kUndetected:
      break;
  }
  return "undetected";
}

Json CountsJson(const FaultCounts& counts) {
  Json json = Json::object();
  json["total"] = counts.total;
  json["detected"] = counts.detected;
  json["possibly_detected"] = counts.possibly_detected;
  json["undetected"] = counts.undetected;
  json["coverage"] = counts.Coverage();
  return json;
}

// The coverage fraction becomes a percentage here: 1 detected of 3 prints as 33.33%. Even full
// coverage needs only eight bytes of the buffer, terminator included.
std::string CountsText(const FaultCounts& counts) {
  char coverage[32];
  std::snprintf(coverage, sizeof coverage, "%.2f%%", 100 * counts.Coverage());
  return std::to_string(counts.total) + " faults, " + std::to_string(counts.detected) +
         " detected, " + std::to_string(counts.possibly_detected) + " possibly detected, " +
         std::to_string(counts.undetected) + " undetected, coverage " + coverage;
}

}  // namespace

// Goes by the outcomes, not the faults, so a report whose outcomes were never filled in counts
// zero throughout. first_of_class is read only for the collapsed counts and must then be as long
// as the outcomes.
FaultCounts CountFaults(const FaultReport& report, bool collapsed) {
  FaultCounts counts;
  for (std::size_t f = 0; f < report.outcomes.size(); ++f) {
    if (collapsed && !report.first_of_class[f]) continue;
    ++counts.total;
    switch (report.outcomes[f].status) {
      case FaultStatus::kDetected:
        ++counts.detected;
        break;
      case FaultStatus::kPossiblyDetected:
        ++counts.possibly_detected;
        break;
      case FaultStatus::kUndetected:
        ++counts.undetected;
        break;
    }
  }
  return counts;
}

std::string FaultReportJson(const FaultReport& report) {
  Json json = Json::object();
  json["vector_file"] = report.vector_file;
  json["vectors"] = report.vectors;
  if (!report.shard.empty()) json["shard"] = report.shard;
  if (!report.shard_of.empty()) json["shard_of"] = report.shard_of;
  json["faults"] = CountsJson(CountFaults(report, false));
  json["collapsed"] = CountsJson(CountFaults(report, true));
  if (report.seconds) {
    json["seconds"] = *report.seconds;
    // A time of 0 gives a rate of 0 instead of a division by zero; 200 faults in 0.5 s give 400.
    json["faults_per_second"] =
        *report.seconds > 0 ? static_cast<double>(report.faults.size()) / *report.seconds : 0.0;
  }
  // One line a fault: a list of 20,000 stays readable and greppable.
  std::string text = json.dump(1, ' ', false, Json::error_handler_t::replace);
  // Reopens the object so that the list can be appended by hand. It holds keys by now, so the
  // indented dump is sure to end in these two characters.
  text.resize(text.size() - 2);  // the closing "\n}"
  text += ",\n \"list\": [";
  for (std::size_t f = 0; f < report.faults.size(); ++f) {
    Json entry = Json::object();
    // Escaped rather than replaced: names that differ only in bytes that are
    // not UTF-8 stay apart, and a fault list reads them back.
    entry["fault"] = ShownFaultName(report.faults[f]);
    entry["status"] = StatusName(report.outcomes[f].status);
    if (report.outcomes[f].status != FaultStatus::kUndetected) {
      entry["vector"] = report.outcomes[f].vector;
    }
    // The separator goes before an entry, so no comma follows the last one.
    text += f == 0 ? "\n  " : ",\n  ";
    text += entry.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  // An empty list closes on the line it opened.
  return text + (report.faults.empty() ? "]\n}\n" : "\n ]\n}\n");
}

std::string FaultReportText(const FaultReport& report) {
  std::string text = "vectors: " + std::to_string(report.vectors) + "\n";
  if (!report.shard.empty()) text += "shard: " + report.shard + "\n";
  text += "all: " + CountsText(CountFaults(report, false)) + "\n";
  text += "collapsed: " + CountsText(CountFaults(report, true)) + "\n";
  if (report.seconds) {
    char line[96];
    std::snprintf(line, sizeof line, "time: %.3f s, %.0f faults/s\n", *report.seconds,
                  *report.seconds > 0 ? report.faults.size() / *report.seconds : 0.0);
    text += line;
  }
  for (std::size_t f = 0; f < report.faults.size(); ++f) {
    text += FaultName(report.faults[f]) + " " + StatusName(report.outcomes[f].status);
    if (report.outcomes[f].status != FaultStatus::kUndetected) {
      text += " at vector " + std::to_string(report.outcomes[f].vector);
    }
    text += '\n';
  }
  return text;
}

}  // namespace gatesim
