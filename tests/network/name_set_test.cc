#include "network/name_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace gatesim {
namespace {

using namespace std::string_literals;

// Names that the slot's eight-byte prefix, its length byte and its hash tag
// cannot tell apart on their own.
TEST(NameSet, KeepsEachDistinctNameOnceInByteOrder) {
  const std::vector<std::string> names = {
      "b",
      "a",
      "b",
      "",
      "abcdefgh",
      "abcdefgh1",
      "abcdefgh2",
      "abcdefgh1",
      "ab\0"s,
      "ab",
      "ab\0\0"s,
      "ab\0"s,
      "\xff",
      "A",
      std::string(300, 'x') + "1",
      std::string(300, 'x') + "2",
      std::string(300, 'x') + "1",
      "",
  };
  NameSet set;
  for (const std::string& name : names) set.Add(name);
  std::vector<std::string_view> sorted = set.SortedNames();

  std::set<std::string> expected(names.begin(), names.end());  // byte order, as std::map keeps
  ASSERT_EQ(sorted.size(), expected.size());
  EXPECT_TRUE(std::equal(sorted.begin(), sorted.end(), expected.begin()));
}

TEST(NameSet, GrowsPastItsFirstSizeAndKeepsTheFirstView) {
  std::vector<std::string> names;
  for (int i = 0; i < 20000; ++i) names.push_back("n" + std::to_string(i * 7919 % 20000));
  std::vector<std::string> again = names;  // equal texts at other addresses
  NameSet set(0);
  for (const std::string& name : names) set.Add(name);
  for (const std::string& name : again) set.Add(name);
  std::vector<std::string_view> sorted = set.SortedNames();
  ASSERT_EQ(sorted.size(), names.size());
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
  for (std::string_view name : sorted) {
    bool from_first = std::any_of(names.begin(), names.end(),
                                  [&](const std::string& n) { return n.data() == name.data(); });
    EXPECT_TRUE(from_first) << name;
  }
}

// Numbers follow first appearance across Add() and Number(), survive growth,
// and Find() tells entered names from absent ones that share prefixes.
TEST(NameSet, NumbersNamesInTheOrderTheyFirstCame) {
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) names.push_back("abcdefgh" + std::to_string(i));
  NameSet set;
  set.Add("first");
  set.Add("abcdefgh0");
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(set.Number(names[i]), i + 1) << names[i];
  }
  EXPECT_EQ(set.Number("first"), 0U);
  EXPECT_EQ(set.size(), names.size() + 1);
  EXPECT_EQ(set.Find("abcdefgh4999"), 5000U);
  EXPECT_EQ(set.Find("abcdefgh5000"), NameSet::kAbsent);
  EXPECT_EQ(set.Find("abcdefgh"), NameSet::kAbsent);
  EXPECT_EQ(set.Find("firs"), NameSet::kAbsent);
  EXPECT_EQ(set.Find(""), NameSet::kAbsent);
}

}  // namespace
}  // namespace gatesim
