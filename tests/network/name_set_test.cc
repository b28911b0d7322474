/*
 * Checks a set of distinct names that hands out views of the caller's strings instead of copies.
 * Names go in one at a time or as a batch of hashed names, and come out sorted or numbered by
 * first appearance. Because the set points into the strings it was given, each test fills its
 * vector of strings first and leaves it unchanged while the set is in use.
 */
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
  // Of these 18 entries 13 are distinct. The two long names have 301 bytes each and differ in the
  // last one.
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
  // Taking the names empties the set, so this comes after the plain SortedNames() call it is
  // compared with.
  EXPECT_EQ(set.TakeSortedNames(), sorted);
  EXPECT_TRUE(set.Names().empty());
}

TEST(NameSet, GrowsPastItsFirstSizeAndKeepsTheFirstView) {
  std::vector<std::string> names;
  // 7919 and 20000 have no common factor, so each number from 0 to 19999 comes up once, out of
  // order.
  for (int i = 0; i < 20000; ++i) names.push_back("n" + std::to_string(i * 7919 % 20000));
  std::vector<std::string> again = names;  // equal texts at other addresses
  NameSet set(0);
  for (const std::string& name : names) set.Add(name);
  for (const std::string& name : again) set.Add(name);
  std::vector<std::string_view> sorted = set.SortedNames();
  ASSERT_EQ(sorted.size(), names.size());
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
  for (std::string_view name : sorted) {
    // Compares addresses, not text: a view into `again` would read the same but show that the
    // later string had replaced the first.
    bool from_first = std::any_of(names.begin(), names.end(),
                                  [&](const std::string& n) { return n.data() == name.data(); });
    EXPECT_TRUE(from_first) << name;
  }
}

// Numbers follow first appearance across Add() and NumberAll(), survive
// growth, and FindAll() tells entered names from absent ones that share
// prefixes.
TEST(NameSet, NumbersNamesInTheOrderTheyFirstCame) {
  std::vector<std::string> texts;
  for (int i = 0; i < 5000; ++i) texts.push_back("abcdefgh" + std::to_string(i));
  NameSet set;
  // These two take numbers 0 and 1 before the batch. The batch then meets `abcdefgh0` again as 1
  // and goes on with `abcdefgh1` as 2, so text i has number i + 1.
  set.Add("first");
  set.Add("abcdefgh0");
  std::vector<NameSet::Hashed> names;
  for (const std::string& text : texts) names.push_back(NameSet::Hash(text));
  names.push_back(NameSet::Hash("first"));
  names.push_back(NameSet::Hash("abcdefgh7"));
  std::vector<std::uint32_t> numbers;
  set.NumberAll(names, numbers);
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(numbers[i], i + 1) << texts[i];
  EXPECT_EQ(numbers[5000], 0U);
  EXPECT_EQ(numbers[5001], 8U);
  EXPECT_EQ(set.Names().size(), texts.size() + 1);
  EXPECT_EQ(set.Names()[4], "abcdefgh3");

  std::vector<NameSet::Hashed> sought;
  for (std::string_view name : {"abcdefgh4999", "abcdefgh5000", "abcdefgh", "firs", "", "first"}) {
    sought.push_back(NameSet::Hash(name));
  }
  // The results replace the 5002 numbers of the batch above, leaving one for each of the six names
  // sought.
  set.FindAll(sought, numbers);
  EXPECT_EQ(numbers, (std::vector<std::uint32_t>{5000, NameSet::kAbsent, NameSet::kAbsent,
                                                 NameSet::kAbsent, NameSet::kAbsent, 0}));
}

}  // namespace
}  // namespace gatesim
