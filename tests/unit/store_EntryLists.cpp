// Slot lists, day lists and the entry table with its participants.
#include "orvo/store/EntryLists.h"

#include "store_Fixture.h"

// Adds a maker of entries that have an id and a text but no participants yet.
class EntryListsTest : public StoreWithPeopleTest {
 protected:
  static EntryRow Candidate(int32_t entryId) {
    EntryRow entry;
    entry.Kind = EntryKind::Appointment;
    entry.EntryId = {NumberText(entryId), entryId};
    // The id in the text lets a test tell which candidate a table row came from.
    entry.Text = "first seen " + NumberText(entryId);
    return entry;
  }
};

TEST(EntryLists, SlotNodesKeepTheirOrderAndOwnTheirExtension) {
  SlotLists lists;
  ClearSlotLists(lists);
  ExtendedAppointment extension{Date{1999, 2, 28}, 92, 8};
  // Two nodes in slot 0 show that order of adding is kept, with a negative owner stored unchanged.
  // Slot 95 is the last valid one, as the slots count from 0 to 95.
  AddSlotNode(lists, 0, 7, 41, 4, &extension, EntryKind::Appointment);
  AddSlotNode(lists, 0, -5, 42, 0, nullptr, EntryKind::TimedNote);
  AddSlotNode(lists, 95, 7, 43, 1, nullptr, EntryKind::Appointment);
  AddSlotNode(lists, 96, 7, 44, 1, nullptr, EntryKind::Appointment);  // no such day slot: ignored
  extension.Length = 99;                         // the node holds its own copy
  ASSERT_EQ(lists[0].size(), 2u);
  EXPECT_EQ(lists[0][0].EntryId.Text, "41");
  EXPECT_EQ(lists[0][0].Duration, 4);
  ASSERT_TRUE(lists[0][0].Extension);
  EXPECT_EQ(lists[0][0].Extension->Length, 8);
  EXPECT_EQ(lists[0][0].Extension->StartDate, (Date{1999, 2, 28}));
  EXPECT_EQ(lists[0][1].Owner, -5);
  EXPECT_EQ(lists[0][1].Kind, EntryKind::TimedNote);
  EXPECT_FALSE(lists[0][1].Extension);
  EXPECT_EQ(lists[95].size(), 1u);
}

TEST(EntryLists, DayListAppendsCopies) {
  DayItemList list;
  ClearDayList(list);
  DayItem day;
  day.Owner = 7;
  day.EntryId = {"5", 5};
  day.Kind = DayItemKind::DayNote;
  AppendDayNode(list, day);
  // The same variable is changed and appended again, so the first element stays a DayNote only if
  // the list holds copies.
  day.Kind = DayItemKind::DayFlags;
  day.Flags = {1, 0, 1, 0};
  AppendDayNode(list, day);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Kind, DayItemKind::DayNote);
  EXPECT_EQ(list[1].Flags[2], 1);
}

TEST_F(EntryListsTest, ParticipantsFileFillsIdsAndNames) {
  // The order in the file is kept for both ids and names, here 12 before 7. UserIdText and
  // GroupIdText each pick their own sort of id from the one list. Names has "first last" for
  // display and SortNames "last, first" for ordering, while a group's name is the same in both.
  Site.WriteFile("diary/entry_41.data", EncodeIds({12, 7, Sales}));
  EntryRow entry = Candidate(41);
  ReadParticipants(site, files, entry);
  EXPECT_EQ(entry.Participants, (std::vector<int32_t>{12, 7, Sales}));
  EXPECT_EQ(UserIdText(entry), "12,7");
  EXPECT_EQ(GroupIdText(entry), NumberText(Sales));
  EXPECT_EQ(entry.Names, "Per Alm / Anna Berg / Sales");
  EXPECT_EQ(entry.SortNames, "Alm, Per / Berg, Anna / Sales");
}

TEST_F(EntryListsTest, MissingParticipantsFileLeavesNoNames) {
  // No participants file exists for 77; this must leave the fields empty and not throw.
  EntryRow entry = Candidate(77);
  ReadParticipants(site, files, entry);
  EXPECT_EQ(UserIdText(entry), "");
  EXPECT_EQ(GroupIdText(entry), "");
  EXPECT_EQ(entry.Names, "");
  EXPECT_EQ(entry.SortNames, "");
}

// The same entry seen in three diaries enters the table once, with the first one's fields.
TEST_F(EntryListsTest, AddEntryKeepsTheFirstOfAnId) {
  Site.WriteFile("diary/entry_41.data", EncodeIds({7, Sales}));
  EntryTable table;
  ClearEntryTable(table);
  AddEntry(site, files, table, Candidate(41));
  EntryRow again = Candidate(41);
  // A different text under the same id shows whether the later entry overwrites the row.
  again.Text = "second";
  AddEntry(site, files, table, again);
  AddEntry(site, files, table, Candidate(41));
  AddEntry(site, files, table, Candidate(42));
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].Text, "first seen 41");
  EXPECT_EQ(table[0].Names, "Anna Berg / Sales");
  EXPECT_EQ(table[1].EntryId.Value, 42);
}

TEST_F(EntryListsTest, NoLimitOfAHundredEntries) {
  EntryTable table;
  // The ids must differ, since a repeated one would add no row. None has a participants file, and
  // each is still added.
  for (int32_t id = 1; id <= 250; ++id) AddEntry(site, files, table, Candidate(id));
  EXPECT_EQ(table.size(), 250u);
}
