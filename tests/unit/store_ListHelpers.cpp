// The entry id counter, id-list walking, StillListed, slot times and names.
#include "orvo/store/ListHelpers.h"

#include <filesystem>

#include "base/Errors.h"
#include "base/IniFile.h"
#include "store_Fixture.h"

namespace {

std::vector<std::string> Walk(const std::string& list) {
  ListCursor = list;
  std::vector<std::string> items;
  for (std::string item = NextListItem(); !item.empty(); item = NextListItem()) items.push_back(item);
  return items;
}

using Items = std::vector<std::string>;

}  // namespace

TEST(ListHelpers, NextListItemWalks) {
  EXPECT_EQ(Walk("12,-268435455"), (Items{"12", "-268435455"}));
  EXPECT_EQ(Walk("5,,7"), (Items{"5"}));
  EXPECT_EQ(Walk(",5"), (Items{}));
  EXPECT_EQ(Walk("5,7,"), (Items{"5", "7"}));
  EXPECT_EQ(Walk(""), (Items{}));
  EXPECT_EQ(Walk(" 5, 7"), (Items{" 5", " 7"}));  // items are not trimmed
  ListCursor = "1";
  EXPECT_EQ(NextListItem(), "1");
  EXPECT_EQ(NextListItem(), "");
  EXPECT_EQ(NextListItem(), "");
}

TEST(ListHelpers, ListContainsGoesPastEmptyItems) {
  EXPECT_TRUE(ListContains("3,,4", 4));
  EXPECT_TRUE(ListContains(",5", 5));
  EXPECT_TRUE(ListContains("x,$C", 12));
  EXPECT_FALSE(ListContains("3,,4", 5));
  EXPECT_FALSE(ListContains("", 0));
  EXPECT_FALSE(ListContains("34", 3));
  ListCursor = "keep";
  ListContains("1,2", 2);
  EXPECT_EQ(ListCursor, "keep");
}

TEST(ListHelpers, ForEachListIdSkipsNobodyAndKeepsTheCursor) {
  std::vector<std::pair<std::string, int32_t>> seen;
  ListCursor = "outer,walk";
  ForEachListId("7,0,x, 12,,9", [&](const std::string& item, int32_t id) {
    seen.emplace_back(item, id);
    ListCursor = "changed inside";
  });
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int32_t>>{{"7", 7}, {" 12", 12}}));
  EXPECT_EQ(ListCursor, "outer,walk");
}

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

class StillListedTest : public StoreTest {};

TEST_F(StillListedTest, EditOfAnAppointment) {
  VavData.RequestKind = KindEditAppointment;
  VavData.AppointmentActionData = std::make_unique<AppointmentChange>();
  VavData.AppointmentActionData->UserIdListOld = "3,4";
  VavData.AppointmentActionData->UserIdList = "4,5";
  VavData.AppointmentActionData->GroupIdListOld = "-9,0";
  VavData.AppointmentActionData->GroupIdList = "-9";
  ListCursor = "in,a,walk";
  EXPECT_TRUE(StillListed(4));
  EXPECT_FALSE(StillListed(3));
  EXPECT_FALSE(StillListed(5));
  EXPECT_TRUE(StillListed(-9));
  EXPECT_EQ(ListCursor, "in,a,walk");
}

TEST_F(StillListedTest, KindsAndRecords) {
  // Each edit or delete kind reads its own record; a walk stops at the first empty item.
  VavData.GeneralNoteActionData = std::make_unique<GeneralNoteChange>();
  VavData.GeneralNoteActionData->UserIdListOld = "3,,4";
  VavData.GeneralNoteActionData->UserIdList = "3,4";
  VavData.TimedNoteActionData = std::make_unique<TimedNoteChange>();
  VavData.TimedNoteActionData->UserIdListOld = "8";
  VavData.TimedNoteActionData->UserIdList = "8";
  VavData.RequestKind = KindDeleteGeneralNote;
  EXPECT_TRUE(StillListed(3));
  EXPECT_FALSE(StillListed(4));
  EXPECT_FALSE(StillListed(8));
  VavData.RequestKind = KindEditTimedNote;
  EXPECT_TRUE(StillListed(8));
  VavData.RequestKind = KindAddTimedNote;
  EXPECT_FALSE(StillListed(8));
  VavData.RequestKind = KindDeleteAppointment;  // no record: nobody
  EXPECT_FALSE(StillListed(8));
}

class LastEntryTest : public StoreTest {};

TEST_F(LastEntryTest, CounterReadAndWritten) {
  EXPECT_EQ(ReadLastEntry(site.IniPath), 0);  // no orvo.ini at all
  Site.SetIni("paths", "Admin", Site.Admin);
  EXPECT_EQ(ReadLastEntry(site.IniPath), 0);  // no key
  WriteLastEntry(site.IniPath, 41);
  EXPECT_EQ(ReadLastEntry(site.IniPath), 41);
  EXPECT_EQ(IniReadString(Site.Ini, "paths", "Admin", ""), Site.Admin);  // other keys kept
  WriteLastEntry(site.IniPath, 42);
  EXPECT_EQ(ReadLastEntry(site.IniPath), 42);
}

TEST_F(LastEntryTest, FailuresAreReported) {
  EXPECT_THROW(WriteLastEntry(Site.Root + "no-such-folder/orvo.ini", 5), DiaryError);
  // An orvo.ini that exists but cannot be read is no counter of 0.
  std::filesystem::create_directories(Site.Root + "unreadable.ini");
  EXPECT_THROW(ReadLastEntry(Site.Root + "unreadable.ini"), DiaryError);
}
