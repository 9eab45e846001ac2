// The entry id counter, StillListed, slot times and names.
#include "orvo/store/ListHelpers.h"

#include <filesystem>

#include "base/Errors.h"
#include "base/IniFile.h"
#include "store_Fixture.h"

TEST(ListHelpers, SlotTimeText) {
  const std::pair<int32_t, const char*> cases[] = {{0, "00:00"}, {37, "09:15"}, {95, "23:45"}, {96, "24:00"}, {40, "10:00"}};
  for (const auto& [slot, text] : cases) EXPECT_EQ(SlotTimeText(slot), text) << slot;
}

TEST(ListHelpers, SwapNameOrder) {
  const std::pair<const char*, const char*> cases[] = {
      {"Berg, Anna", "Anna Berg"}, {"Berg,Anna", "Anna Berg"}, {"Berg,  Anna", "Anna Berg"},
      {"Sales", "Sales"},          {"Berg,", "Berg"},          {"Berg, ", "Berg"},
      {"A, B, C", "B, C A"},       {", Anna", "Anna "},
  };
  for (const auto& [stored, shown] : cases) {
    std::string name = stored;
    SwapNameOrder(name);
    EXPECT_EQ(name, shown) << stored;
  }
}

// A change's participant lists before and after, as the records hold them.
struct ListChange {
  ListChange(const std::string& usersOld, const std::string& users, const std::string& groupsOld,
             const std::string& groups)
      : UserIdListOld(usersOld), UserIdList(users), GroupIdListOld(groupsOld), GroupIdList(groups) {}
  IdList UserIdListOld, UserIdList, GroupIdListOld, GroupIdList;
};

TEST(StillListed, UsersOnUserListsGroupsOnGroupLists) {
  const ListChange change{"3,4", "4,5", "-9,0", "-9"};
  EXPECT_TRUE(StillListed(change, 4));
  EXPECT_FALSE(StillListed(change, 3));
  EXPECT_FALSE(StillListed(change, 5));
  EXPECT_TRUE(StillListed(change, -9));
  // A group id on the user lists does not count, nor a user id on the group lists.
  EXPECT_FALSE(StillListed(ListChange{"-9", "-9", "", ""}, -9));
  EXPECT_FALSE(StillListed(ListChange{"", "", "4", "4"}, 4));
}

TEST(StillListed, AWalkStopsAtTheFirstEmptyItem) {
  const ListChange change{"3,,4", "3,4", "", ""};
  EXPECT_TRUE(StillListed(change, 3));
  EXPECT_FALSE(StillListed(change, 4));
  EXPECT_FALSE(StillListed(ListChange{"8", "", "", ""}, 8));
}

class LastEntryTest : public StoreTest {};

TEST_F(LastEntryTest, CounterReadAndWritten) {
  EXPECT_EQ(ReadLastEntry(site.IniPath), 0);  // no orvo.ini at all
  Site.SetIni("paths", "Admin", Site.Admin);
  EXPECT_EQ(ReadLastEntry(site.IniPath), 0);  // no key
  EntryCounter counter(files, site.IniPath);
  EXPECT_EQ(counter.Last(), 0);
  counter.Write(41);
  EXPECT_EQ(ReadLastEntry(site.IniPath), 41);
  EXPECT_EQ(IniReadString(Site.Ini, "paths", "Admin", ""), Site.Admin);  // other keys kept
  counter.Write(42);
  EXPECT_EQ(counter.Last(), 42);
  EXPECT_EQ(ReadLastEntry(site.IniPath), 42);
  EXPECT_EQ(IniReadString(Site.Ini, "paths", "Admin", ""), Site.Admin);
}

// In a batch the counter goes in place first, with the batch; until then a later counter of
// the same request sees the ids taken, and a batch dropped takes none.
TEST_F(LastEntryTest, InABatchTheCounterIsStagedAndSeenByTheRequestOnly) {
  EntryCounter(files, site.IniPath).Write(7);
  files.OpenBatch();
  EntryCounter(files, site.IniPath).Write(8);
  EXPECT_EQ(ReadLastEntry(site.IniPath), 7);
  EXPECT_EQ(EntryCounter(files, site.IniPath).Last(), 8);
  files.UndoJournal();
  EXPECT_EQ(ReadLastEntry(site.IniPath), 7);
  EXPECT_EQ(EntryCounter(files, site.IniPath).Last(), 7);

  files.OpenBatch();
  EntryCounter counter(files, site.IniPath);
  counter.Write(counter.NextId());
  files.WriteFileAtomic(site.DiaryPath + "entry_8.data", "x", WriteStep::Entry);
  files.CommitBatch();
  EXPECT_EQ(ReadLastEntry(site.IniPath), 8);
  EXPECT_EQ(EntryCounter(files, site.IniPath).Last(), 8);
}

TEST_F(LastEntryTest, FailuresAreReported) {
  EntryCounter counter(files, Site.Root + "no-such-folder/orvo.ini");
  EXPECT_THROW(counter.Write(5), DiaryError);
  // An orvo.ini that exists but cannot be read is no counter of 0.
  std::filesystem::create_directories(Site.Root + "unreadable.ini");
  EXPECT_THROW(ReadLastEntry(Site.Root + "unreadable.ini"), DiaryError);
  EXPECT_THROW((EntryCounter{files, Site.Root + "unreadable.ini"}), DiaryError);
}

namespace {

TEST_F(LastEntryTest, NextIdNeverPassesTheLargestId) {
  EntryCounter counter(files, site.IniPath);
  counter.Write(2147483645);
  EXPECT_EQ(counter.NextId(), 2147483646);
  EXPECT_EQ(counter.NextId(2), 2147483646);
  EXPECT_THROW(counter.NextId(3), DiaryError);
  counter.Write(2147483647);
  EXPECT_THROW(counter.NextId(), DiaryError);
  EXPECT_EQ(ReadLastEntry(site.IniPath), 2147483647);
}

}  // namespace
