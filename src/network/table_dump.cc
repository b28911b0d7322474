#include "network/table_dump.h"

#include <nlohmann/json.hpp>

namespace gatesim {
namespace {

// ordered_json keeps insertion order, which is the tables' byte order. Its
// operator[] searches the keys one by one, which makes filling an object
// quadratic; the keys of a map are unique, so they are appended directly.
using Json = nlohmann::ordered_json;

template <typename Map>
Json ObjectOf(const Map& map) {
  Json object = Json::object();
  auto& members = object.get_ref<Json::object_t&>();
  members.reserve(map.size());
  for (const auto& [key, value] : map) members.emplace_back(key, value);
  return object;
}

Json ArrayOf(const NameList& names) {
  Json array = Json::array();
  auto& elements = array.get_ref<Json::array_t&>();
  elements.reserve(names.size());
  for (std::string_view name : names) elements.emplace_back(name);
  return array;
}

}  // namespace

std::string DumpTables(const NetworkTables& tables) {
  Json gates = Json::array();
  for (const GateRecord& gate : tables.GateList) gates.push_back(ObjectOf(gate));
  Json dump = Json::object();
  dump["Signals"] = ObjectOf(tables.Signals);
  dump["InputNames"] = ArrayOf(tables.InputNames);
  dump["OutputNames"] = ArrayOf(tables.OutputNames);
  dump["GateList"] = std::move(gates);
  return dump.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace gatesim
