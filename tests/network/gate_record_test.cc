#include "network/gate_record.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace gatesim {
namespace {

using namespace std::string_literals;
using Model = std::map<std::string, std::string>;

Model Walk(const GateRecord& record) {
  Model walked;
  std::string last;
  for (const auto& [key, text] : record) {
    EXPECT_TRUE(walked.empty() || std::string(key) > last) << "keys out of order at " << key;
    last = key;
    walked.emplace(key, text);
  }
  EXPECT_EQ(walked.size(), record.size());
  return walked;
}

// Keys and texts that the coding must keep apart: the coded texts and texts
// close to them, bytes above 0x7f, zero bytes, lengths past one length byte.
const std::vector<std::string> kTexts = {
    "",
    "in",
    "out",
    "not",
    "or",
    "and",
    "xor",
    "typ",
    "In",
    "in ",
    "ou",
    "\xff",
    "\x80",
    "a\0b"s,
    "\0"s,
    "M",
    "q",
    "z",
    "0",
    std::string(127, 'x'),
    std::string(128, 'x'),
    std::string(20000, 'y'),
};

// Every change a record offers, checked against a map after each one.
TEST(GateRecord, BehavesAsAnOrderedMapOfTexts) {
  std::mt19937 random(7);
  auto pick = [&] { return kTexts[random() % kTexts.size()]; };
  GateRecord record;
  Model model;
  for (int step = 0; step < 4000; ++step) {
    const std::string key = pick();
    switch (random() % 6) {
      case 0: {  // find-or-insert, read only
        std::string_view text = record[key];
        EXPECT_EQ(text, model[key]);
        break;
      }
      case 1:
      case 2: {
        const std::string text = pick();
        record[key] = text;
        model[key] = text;
        break;
      }
      case 3:
        EXPECT_EQ(record.erase(key), model.erase(key));
        break;
      case 4: {
        auto found = record.find(key);
        ASSERT_EQ(found != record.end(), model.contains(key));
        if (found != record.end()) {
          EXPECT_EQ((*found).second, model[key]);
        }
        break;
      }
      case 5:
        if (random() % 20 == 0) {
          record.clear();
          model.clear();
        }
        break;
    }
    ASSERT_EQ(Walk(record), model) << "after step " << step;
    ASSERT_EQ(record.empty(), model.empty());
  }
}

TEST(GateRecord, SignalsSortAroundTheTypeKeyByBytes) {
  GateRecord record;
  record["typ"] = "and";
  for (const char* name : {"z", "q", "M", "7", "\xe9", "typ0", "ty"}) record[name] = "in";
  std::vector<std::string> keys;
  for (const auto& [key, text] : record) keys.emplace_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"7", "M", "q", "ty", "typ", "typ0", "z", "\xe9"}));
}

// The reader gives a gate's entries in file order: a later entry of a key
// replaces the earlier, "typ" included. A map's initializer list keeps the
// first instead.
TEST(GateRecord, BuilderKeepsTheLaterTextInitializerTheFirst) {
  GateRecord::Builder builder;
  builder.Add("typ", "xor");
  builder.Add("b", "in");
  builder.Add("a", "in");
  builder.Add("b", "out");
  builder.Add("typ", "in");
  builder.Add("a", "odd text");
  EXPECT_EQ(Walk(builder.Build()), (Model{{"a", "odd text"}, {"b", "out"}, {"typ", "in"}}));
  EXPECT_TRUE(builder.Build().empty()) << "a built record leaves the builder empty";
  EXPECT_EQ(Walk(GateRecord{{"b", "in"}, {"b", "out"}, {"a", ""}}),
            (Model{{"a", ""}, {"b", "in"}}));
}

TEST(GateRecord, CopiesAreIndependentAndEqualByContent) {
  GateRecord record{{"typ", "and"}, {"A", "in"}, {"Y", "out"}};
  GateRecord copy = record;
  EXPECT_EQ(copy, record);
  copy["A"] = "out";
  EXPECT_NE(copy, record);
  EXPECT_EQ((*record.find("A")).second, "in");
  copy["A"] = "in";
  EXPECT_EQ(copy, record) << "equal texts give equal records, however they were stored";
  copy = GateRecord();
  EXPECT_EQ(Walk(record), (Model{{"A", "in"}, {"Y", "out"}, {"typ", "and"}}));

  // The engine keeps views of a record's names while the list grows.
  std::vector<GateRecord> list{record};
  std::string_view name = (*list[0].begin()).first;
  for (int i = 0; i < 100; ++i) list.push_back(record);
  EXPECT_EQ(name.data(), (*list[0].begin()).first.data());
}

}  // namespace
}  // namespace gatesim
