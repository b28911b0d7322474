/*
 * Holds the streamed dump of the tables against the same document built in memory by
 * nlohmann::json. The tables under test are empty, full of awkward names, or hold a single empty
 * gate record. A second test refuses a piece midway and expects the dump to stop there and report
 * it.
 */
#include "network/table_dump.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace gatesim {
namespace {

using namespace std::string_literals;
using Json = nlohmann::ordered_json;

// The dump as a whole document made with nlohmann::json and printed by its
// dump(2): the form the streamed dump must keep, byte for byte.
std::string DocumentDump(const NetworkTables& tables) {
  // ordered_json keeps keys in the order they are entered, so the objects follow the order of the
  // tables; plain nlohmann::json would sort them.
  auto object = [](const auto& map) {
    Json json = Json::object();
    for (const auto& [key, value] : map) json[std::string(key)] = value;
    return json;
  };
  auto array = [](const NameList& names) {
    Json json = Json::array();
    for (std::string_view name : names) json.push_back(std::string(name));
    return json;
  };
  Json gates = Json::array();
  for (const GateRecord& gate : tables.GateList) {
    Json record = Json::object();
    for (const auto& [key, text] : gate) record[std::string(key)] = std::string(text);
    gates.push_back(std::move(record));
  }
  Json dump = Json::object();
  dump["Signals"] = object(tables.Signals);
  dump["InputNames"] = array(tables.InputNames);
  dump["OutputNames"] = array(tables.OutputNames);
  dump["GateList"] = std::move(gates);
  // The replace handler turns invalid UTF-8, such as the lone \xff below, into U+FFFD; the default
  // one would throw. The `false` leaves valid non-ASCII text unescaped.
  return dump.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Names that need escaping or replacing, and tables empty in every part.
TEST(TableDump, WritesWhatADocumentDumpWrites) {
  const std::vector<std::string> names = {
      "a",    "quote\"d",    "back\\slash", "tab\there", "line\nfeed", "\x01", "del\x7f",
      "\xff", "caf\xc3\xa9", "cut\xc3",     "\0"s,       "",           "typ",
  };
  std::vector<NetworkTables> cases(3);
  for (const std::string& name : names) {
    // The cast comes before the subtraction, as an unsigned 0 - 1 would wrap instead of giving -1.
    cases[1].Signals[name] = static_cast<LogicValue>(name.size() % 3) - 1;
    cases[1].InputNames.push_back(name);
    cases[1].OutputNames.push_back(name);
    // For the name `typ` the key is given twice, and the record keeps the first text.
    cases[1].GateList.push_back(GateRecord{{"typ", name}, {name, "in"}, {"z", "out"}});
  }
  cases[2].GateList.push_back(GateRecord{});  // one empty record
  cases[2].OutputNames.push_back("y");
  for (const NetworkTables& tables : cases) {
    EXPECT_EQ(DumpTables(tables), DocumentDump(tables));
  }
}

TEST(TableDump, StopsAtAPieceThatIsNotTaken) {
  NetworkTables tables;
  // Enough signals for the dump to need more than one piece; otherwise the second, refused piece
  // would not come.
  for (int i = 0; i < 20000; ++i) tables.Signals["signal" + std::to_string(i)] = 0;
  int pieces = 0;
  EXPECT_FALSE(DumpTables(tables, [&pieces](std::string_view) { return ++pieces < 2; }));
  EXPECT_EQ(pieces, 2);
}

}  // namespace
}  // namespace gatesim
