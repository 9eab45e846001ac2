// Id lists: the one walking rule, the queries callers ask, and the reading of a
// request's lists that comes before them.
#include "base/IdList.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using Walked = std::vector<std::pair<std::string, int32_t>>;

Walked WalkedItems(const IdList& list) {
  Walked walked;
  for (const IdList::Item& item : list.Items()) walked.emplace_back(item.Text, item.Id);
  return walked;
}

}  // namespace

TEST(IdList, OneWalkingRule) {
  const struct Case {
    std::string Text;
    Walked Items;
  } cases[] = {
      {"", {}},
      {"7", {{"7", 7}}},
      {"7,12", {{"7", 7}, {"12", 12}}},
      {"5,,7", {{"5", 5}}},                                // the walk ends at the first empty item
      {",5", {}},                                          // a leading comma: nothing
      {"5,7,", {{"5", 5}, {"7", 7}}},                      // a trailing comma adds nothing
      {"0", {}},                                           // "nobody"
      {"0,7,00", {{"7", 7}}},                              // zero in any form names nobody
      {"x,7,7a,", {{"7", 7}}},                             // nor does a non-number, and the walk goes on
      {" 12, 5 ", {{" 12", 12}}},                          // leading blanks read, trailing ones not
      {"7,07,7", {{"7", 7}, {"07", 7}, {"7", 7}}},         // repeats stay, each text as sent
      {"-3,-268435455", {{"-3", -3}, {"-268435455", -268435455}}},  // groups
      {"$C,+4", {{"$C", 12}, {"+4", 4}}},
      {"7,0,x, 12,,9", {{"7", 7}, {" 12", 12}}},
  };
  for (const Case& c : cases) {
    const IdList list(c.Text);
    EXPECT_EQ(list.Text(), c.Text);
    EXPECT_EQ(WalkedItems(list), c.Items) << c.Text;
    EXPECT_EQ(list.Empty(), c.Items.empty()) << c.Text;
    std::vector<int32_t> ids;
    for (const auto& item : c.Items) ids.push_back(item.second);
    EXPECT_EQ(list.Ids(), ids) << c.Text;
  }
}

TEST(IdList, ListItemsWalkTheSameWay) {
  using Items = std::vector<std::string>;
  EXPECT_EQ(ListItems("1,3,x"), (Items{"1", "3", "x"}));
  EXPECT_EQ(ListItems("1,,3"), (Items{"1"}));
  EXPECT_EQ(ListItems(",1"), (Items{}));
  EXPECT_EQ(ListItems("1,3,"), (Items{"1", "3"}));
  EXPECT_EQ(ListItems(""), (Items{}));
}

TEST(IdList, ContainsFollowsTheWalk) {
  const IdList list("3,-4,,5");
  EXPECT_TRUE(list.Contains(3));
  EXPECT_TRUE(list.Contains(-4));
  EXPECT_FALSE(list.Contains(4));
  EXPECT_FALSE(list.Contains(5));  // past the empty item
  EXPECT_FALSE(list.Contains(0));
  EXPECT_FALSE(IdList("34").Contains(3));
  EXPECT_TRUE(IdList("x,$C").Contains(12));
}

// The one query that goes past an empty item: a request's list can hold one after it was
// read (DistinctListItems keeps an empty item once), so the difference shows.
TEST(IdList, ContainsPastEmptyItems) {
  EXPECT_EQ(DistinctListItems("3,,4,,3"), "3,,4");
  const IdList list("3,,4");
  EXPECT_TRUE(list.ContainsPastEmptyItems(3));
  EXPECT_TRUE(list.ContainsPastEmptyItems(4));
  EXPECT_FALSE(list.Contains(4));
  EXPECT_TRUE(IdList(",5").ContainsPastEmptyItems(5));
  EXPECT_FALSE(IdList("3,,4").ContainsPastEmptyItems(5));
  EXPECT_FALSE(IdList("3,,0,x").ContainsPastEmptyItems(-1));
  EXPECT_FALSE(IdList("34,,x").ContainsPastEmptyItems(3));
}

TEST(IdList, HoldsItemTextComparesTheWalkedTexts) {
  const IdList list("5, 7,0,x,,9");
  for (const char* held : {"5", " 7", "0", "x"}) EXPECT_TRUE(list.HoldsItemText(held)) << held;
  for (const char* other : {"7", "05", "9", "", "12"}) EXPECT_FALSE(list.HoldsItemText(other)) << other;
  EXPECT_FALSE(IdList("").HoldsItemText(""));
}

TEST(IdList, DistinctIdsUsersThenGroupsEachOnce) {
  EXPECT_EQ(DistinctIds(IdList("7,x,12,07"), IdList("-3,0,-3")), (std::vector<int32_t>{7, 12, -3}));
  EXPECT_EQ(DistinctIds(IdList(",7"), IdList("")), (std::vector<int32_t>{}));
}

TEST(IdList, FirstItemTextIsWhatStandsBeforeTheFirstComma) {
  const std::pair<const char*, const char*> cases[] = {
      {"12,5", "12"}, {"7", "7"}, {",5", ""}, {"", ""}, {" 5,", " 5"}, {"0,7", "0"}, {"x", "x"}};
  for (const auto& [text, first] : cases) EXPECT_EQ(IdList(text).FirstItemText(), first) << text;
}

TEST(IdList, DistinctListItemsDropRepeatsAndCapTheCount) {
  struct Case {
    std::string List, Distinct;
  } cases[] = {{"", ""}, {"1,1,1", "1"}, {"2,1,2,3,1", "2,1,3"}, {"5,,7,,5", "5,,7"}, {"5,7,", "5,7,"},
               {"1,01,1", "1,01"}};
  for (const Case& c : cases) EXPECT_EQ(DistinctListItems(c.List), c.Distinct) << c.List;
  std::string atCap;
  for (size_t n = 1; n <= MaxListItems; ++n) atCap += std::to_string(n) + ",";
  const std::string overCap = atCap + "0";
  std::string repeated;
  for (int n = 0; n < 60; ++n) repeated += atCap;
  EXPECT_TRUE(DistinctListItems(atCap));
  EXPECT_TRUE(DistinctListItems(repeated));
  EXPECT_FALSE(DistinctListItems(overCap));
  // What the reading lets through is walked whole.
  EXPECT_EQ(IdList(*DistinctListItems(repeated)).Items().size(), MaxListItems);
}
