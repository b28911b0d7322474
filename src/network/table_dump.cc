#include "network/table_dump.h"

#include <nlohmann/json.hpp>

namespace gatesim {

std::string DumpTables(const NetworkTables& tables) {
  // ordered_json keeps insertion order, which is the tables' byte order.
  using Json = nlohmann::ordered_json;
  Json signals = Json::object();
  for (const auto& [name, value] : tables.Signals) signals[name] = value;
  Json gates = Json::array();
  for (const GateRecord& gate : tables.GateList) {
    Json record = Json::object();
    for (const auto& [key, text] : gate) record[key] = text;
    gates.push_back(std::move(record));
  }
  Json dump = Json::object();
  dump["Signals"] = std::move(signals);
  dump["InputNames"] = tables.InputNames;
  dump["OutputNames"] = tables.OutputNames;
  dump["GateList"] = std::move(gates);
  return dump.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace gatesim
