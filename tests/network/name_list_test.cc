/*
 * Runs random changes on a name list and on a plain vector of strings, and compares the two after
 * each step. The same test body runs for the normal list and for one with a tiny wrap size, so
 * that wrapping is met within a few names. The random generator has a fixed seed, so the step
 * number in a failure message leads back to the same state.
 */
#include "network/name_list.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace gatesim {
namespace {

using namespace std::string_literals;

// Reads the list both by iteration and by index and expects the two to agree, so each comparison
// with the model covers both ways of access.
template <typename List>
std::vector<std::string> Strings(const List& list) {
  std::vector<std::string> strings;
  for (std::string_view name : list) strings.emplace_back(name);
  EXPECT_EQ(strings.size(), list.size());
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], strings[i]);
  return strings;
}

// Every change a list offers, checked against a vector of strings: in the
// list itself, and in one whose ends wrap every 64 bytes (many times within
// a long name), as a list's do past 4 GiB.
template <typename List>
class NameLists : public ::testing::Test {};
using ListTypes = ::testing::Types<NameList, BasicNameList<6>>;
TYPED_TEST_SUITE(NameLists, ListTypes);

TYPED_TEST(NameLists, BehaveAsAVectorOfStrings) {
  using List = TypeParam;
  // At 300 bytes, the last name runs across at least four of the 64-byte wraps.
  const std::vector<std::string> names = {"", "a", "A", "a\0b"s, "\xff", std::string(300, 'n')};
  std::mt19937 random(3);
  List list;
  std::vector<std::string> model;
  for (int step = 0; step < 2000; ++step) {
    switch (random() % 8) {
      case 0:
      case 1:
      case 2: {
        const std::string& name = names[random() % names.size()];
        list.push_back(name);
        model.push_back(name);
        break;
      }
      case 3: {
        const List copy = list;
        // Both branches are lvalues, so no copy is made here and the second one really appends the
        // list to itself, reading names while it grows.
        list.append(random() % 2 ? copy : list);
        // A vector may not insert a range of its own elements, so the model doubles from a copy.
        const std::vector<std::string> before = model;
        model.insert(model.end(), before.begin(), before.end());
        break;
      }
      case 4: {
        // Reaches up to two past the current size, so resize() also grows the list, which must add
        // empty names as the vector does.
        const std::size_t count = random() % (model.size() + 3);
        list.resize(count);
        model.resize(count);
        break;
      }
      case 5: {
        const std::string& name = names[random() % names.size()];
        EXPECT_EQ(list.EraseIf([&](std::string_view n) { return n == name; }),
                  std::erase(model, name));
        break;
      }
      case 6: {
        List copy = list;
        copy.push_back("extra");
        EXPECT_FALSE(copy == list);
        copy.resize(list.size());
        EXPECT_TRUE(copy == list);
        break;
      }
      case 7:
        // Appending doubles the list, so it is emptied now and then to keep the steps short.
        if (model.size() > 200) {
          list = List();
          model.clear();
        }
        break;
    }
    ASSERT_EQ(Strings(list), model) << "after step " << step;
  }
}

}  // namespace
}  // namespace gatesim
