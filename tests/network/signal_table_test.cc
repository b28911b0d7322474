#include "network/signal_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace gatesim {
namespace {

using namespace std::string_literals;
using Model = std::map<std::string, LogicValue>;

Model Walk(const SignalTable& table) {
  Model walked;
  for (const auto& [name, value] : table) walked.emplace(name, value);
  EXPECT_EQ(walked.size(), table.size());
  EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; }));
  return walked;
}

// Names that byte order must keep apart: a prefix before its extensions,
// bytes above 0x7f after every letter, zero bytes, "typ", and names longer
// than a block of kept names.
const std::vector<std::string> kNames = {
    "",
    "a",
    "a\0"s,
    "a\0b"s,
    "ab",
    "b",
    "B",
    "typ",
    "\xff",
    "\x80",
    "0",
    "g12345678",
    "g1234567",
    std::string(20000, 'y'),
    std::string(70000, 'z'),
    "i1",
    "i10",
    "i2",
};

// Every change the table offers, checked against a map after each one; a
// pointer to a value taken early must keep reading the value while its name
// stays, whatever else is entered.
TEST(SignalTable, BehavesAsAnOrderedMapWithValuesThatStayPut) {
  std::mt19937 random(11);
  auto pick = [&] { return kNames[random() % kNames.size()] + std::to_string(random() % 4); };
  SignalTable table;
  Model model;
  std::map<std::string, const LogicValue*> kept;
  for (int step = 0; step < 6000; ++step) {
    const std::string name = pick();
    const LogicValue value = static_cast<LogicValue>(random() % 3) - 1;
    switch (random() % 8) {
      case 0:
        EXPECT_EQ(table[name], model[name]);
        kept[name] = &table[name];
        break;
      case 1:
        table[name] = value;
        model[name] = value;
        break;
      case 2:
        table.emplace_hint(
            table.begin() + static_cast<std::ptrdiff_t>(random() % (table.size() + 1)), name,
            value);
        model.emplace(name, value);
        break;
      case 3:
        table.insert_or_assign(table.lower_bound(name), name, value);
        model.insert_or_assign(name, value);
        break;
      case 4:
        if (auto found = table.find(name); found != table.end()) {
          table.erase(found);
          model.erase(name);
          kept.erase(name);
        }
        break;
      case 5: {  // many names at once, some there already
        std::vector<std::string> names;
        for (int k = 0; k < 5; ++k) names.push_back(pick());
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        if (random() % 2) {
          table.AssignSorted({names.begin(), names.end()}, value);
          for (const std::string& n : names) model[n] = value;
        } else {
          std::vector<std::pair<std::string_view, LogicValue>> entering;
          for (const std::string& n : names) entering.emplace_back(n, value);
          table.InsertSorted(entering);
          for (const std::string& n : names) model.emplace(n, value);
        }
        break;
      }
      case 6: {
        const auto found = table.find(name);
        ASSERT_EQ(found != table.end(), model.contains(name));
        EXPECT_EQ(table.count(name), model.count(name));
        if (found != table.end()) {
          EXPECT_EQ(table.at(name), model.at(name));
        }
        break;
      }
      case 7:
        if (random() % 40 == 0) {
          table.clear();
          model.clear();
          kept.clear();
        }
        break;
    }
    ASSERT_EQ(Walk(table), model) << "after step " << step;
    for (const auto& [kept_name, at] : kept) ASSERT_EQ(*at, model.at(kept_name)) << kept_name;
  }
}

TEST(SignalTable, CopiesAreIndependentMovesKeepTheirValuesInPlace) {
  SignalTable table = {{"b", 1}, {"a", 0}, {"b", -1}};  // a name given again keeps its first value
  EXPECT_EQ(Walk(table), (Model{{"a", 0}, {"b", 1}}));
  EXPECT_THROW(table.at("c"), std::out_of_range);

  SignalTable copy = table;
  copy["a"] = -1;
  copy["c"];
  EXPECT_EQ(Walk(table), (Model{{"a", 0}, {"b", 1}}));
  EXPECT_EQ(Walk(copy), (Model{{"a", -1}, {"b", 1}, {"c", 0}}));
  EXPECT_FALSE(copy == table);
  copy = table;
  EXPECT_TRUE(copy == table);

  const LogicValue* b = &table["b"];
  SignalTable moved = std::move(table);
  EXPECT_EQ(&moved["b"], b);
}

}  // namespace
}  // namespace gatesim
