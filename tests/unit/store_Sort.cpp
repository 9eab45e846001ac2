// The exchange sort of entries by sort names, including its order for equal keys.
#include "orvo/store/Sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

EntryTable Table(const std::vector<std::string>& keys) {
  EntryTable table;
  for (size_t i = 0; i < keys.size(); ++i) {
    EntryRow entry;
    entry.EntryId.Value = static_cast<int32_t>(i + 1);
    entry.SortNames = keys[i];
    table.push_back(entry);
  }
  return table;
}

std::vector<int32_t> Ids(const EntryTable& table) {
  std::vector<int32_t> ids;
  for (const EntryRow& e : table) ids.push_back(e.EntryId.Value);
  return ids;
}

void SortAll(EntryTable& table) { SortEntries(table, 0, static_cast<int>(table.size()) - 1); }

}  // namespace

TEST(Sort, KeysCompareAsUnsignedBytesAndPrefixesAreEqual) {
  EXPECT_TRUE(KeyLess("Alm", "Berg"));
  EXPECT_TRUE(KeyGreater("Berg", "Alm"));
  EXPECT_FALSE(KeyLess("Berg", "Berg, Anna"));
  EXPECT_FALSE(KeyGreater("Berg, Anna", "Berg"));
  EXPECT_FALSE(KeyLess("", "x"));
  EXPECT_TRUE(KeyLess("Z", "\xC5sa"));  // 8-bit letters sort after ASCII
  EXPECT_TRUE(KeyLess("B", "a"));       // byte order, not case-folded
}

// The prefix key and its extension count as equal: the order is the one Partition leaves.
TEST(Sort, PrefixKeysKeepThePartitionOrder) {
  EntryTable table = Table({"Berg, Anna", "Alm, Per", "Berg, Anna / Sales"});
  SortAll(table);
  EXPECT_EQ(Ids(table), (std::vector<int32_t>{2, 3, 1}));
}

TEST(Sort, PivotAndPartitionSteps) {
  EntryTable table = Table({"B", "B", "A", "C"});
  EXPECT_EQ(FindPivot(table, 0, 3), 0);  // first differing key is less: pivot is the first
  EXPECT_EQ(FindPivot(Table({"B", "C", "A"}), 0, 2), 1);
  EXPECT_EQ(FindPivot(Table({"B", "B"}), 0, 1), -1);
  EXPECT_EQ(FindPivot(Table({"B"}), 0, 0), -1);
  // Partition starts by exchanging l and r.
  EntryTable two = Table({"B", "A"});
  EXPECT_EQ(Partition(two, 0, 1, "B"), 1);
  EXPECT_EQ(Ids(two), (std::vector<int32_t>{2, 1}));
}

TEST(Sort, SingleAndEqualTablesStayUnchanged) {
  EntryTable single = Table({"Only"});
  SortAll(single);
  EXPECT_EQ(Ids(single), (std::vector<int32_t>{1}));
  EntryTable equal = Table({"Same", "Same", "Same", "Same"});
  SortAll(equal);
  EXPECT_EQ(Ids(equal), (std::vector<int32_t>{1, 2, 3, 4}));
  EntryTable empty;
  SortAll(empty);
  EXPECT_TRUE(empty.empty());
}

TEST(Sort, EqualKeysOrderIsTheAlgorithms) {
  // Traced by hand: the first exchange moves the last "B" to the front.
  EntryTable table = Table({"B", "A", "B", "A"});
  SortAll(table);
  std::vector<std::string> keys;
  for (const EntryRow& e : table) keys.push_back(e.SortNames);
  EXPECT_EQ(keys, (std::vector<std::string>{"A", "A", "B", "B"}));
  EXPECT_EQ(Ids(table), (std::vector<int32_t>{4, 2, 3, 1}));
}

TEST(Sort, OrdersManyDistinctKeysAndRanges) {
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    std::vector<std::string> keys;
    const int count = 1 + static_cast<int>(random() % 200);  // more than the old limit of 100
    for (int i = 0; i < count; ++i) keys.push_back(std::to_string(random() % 50) + "|");
    EntryTable table = Table(keys);
    SortAll(table);
    ASSERT_EQ(table.size(), keys.size());
    for (size_t i = 1; i < table.size(); ++i)
      ASSERT_FALSE(KeyLess(table[i].SortNames, table[i - 1].SortNames)) << "round " << round << " at " << i;
    std::vector<int32_t> ids = Ids(table);
    std::sort(ids.begin(), ids.end());
    for (size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], static_cast<int32_t>(i + 1));  // nothing lost
  }
  // A sub-range is sorted alone.
  EntryTable table = Table({"Z", "C", "B", "A", "Y"});
  SortEntries(table, 1, 3);
  EXPECT_EQ(Ids(table), (std::vector<int32_t>{1, 4, 3, 2, 5}));
}
