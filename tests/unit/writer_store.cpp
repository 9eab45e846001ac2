// Store effects of writing and removing appointments, timed notes and day notes,
// compared byte for byte with the layout of the year files.
#include <filesystem>

#include "orvo/store/DayNotes.h"
#include "orvo/store/StoreLayout.h"
#include "orvo/store/Writing.h"
#include "writer_fixture.h"

namespace {

using namespace writer_test;

class WriterStore : public WriterTest {
 protected:
  // Writes an appointment for user 1 through an add record.
  void AddAppointment(const Date& date, int32_t start, int32_t duration, int32_t entryId, int32_t user = 1) {
    auto& action = Appointment(RequestKind::AddAppointment, date, start, duration, std::to_string(user));
    action.EntryId = Number(entryId);
    WriteAppointmentOf(user);
  }

  // Removes an appointment through a delete record naming the user in both lists.
  void DeleteAppointment(const Date& date, int32_t start, int32_t entryId, int32_t user = 1) {
    // The duration is 0 on purpose: removal has to find the length of the run from the marks in
    // the year file, not from the request.
    auto& action = Appointment(RequestKind::DeleteAppointment, date, start, 0, std::to_string(user));
    action.EntryIdOld = Number(entryId);
    RemoveAppointmentOf(user);
  }
};

TEST_F(WriterStore, EnsureCreatesZeroFilesOnlyWhenMissing) {
  EnsureYearFile(site, files, 1, "2024");
  EnsureDayFile(site, files, 1, "2024");
  EXPECT_EQ(YearFile(1, 2024), EmptyYear());
  EXPECT_EQ(Site.ReadFile(Folder(1) + "day2024.bin"), std::string(366, '\0'));

  // A file that already holds a mark must come through unchanged; recreating it would wipe the
  // year's entries.
  std::string marked = EmptyYear();
  marked[10] = '\x40';
  Site.WriteFile(Folder(1) + "year2025.bin", marked);
  EnsureYearFile(site, files, 1, "2025");
  EXPECT_EQ(YearFile(1, 2025), marked);
}

// SetUp adds users 1 to 4 only, so id 99 has no folder, and the call must fail rather than create
// one.
TEST_F(WriterStore, EnsureInMissingFolderFails) { EXPECT_ANY_THROW(EnsureYearFile(site, files, 99, "2024")); }

TEST_F(WriterStore, RunOverNewYearContinuesInNextYearFile) {
  // 31 December 2023, 23:00, two hours.
  AddAppointment(Date{2023, 12, 31}, 92, 8, 7);

  // 31 December has day index 365, so 23:00 is 365 * 96 + 92 = 35132. The year ends at index
  // 35135, which leaves room for four of the eight slots. The first slot carries 0xC, the
  // following ones 0x4.
  std::string expected = EmptyYear();
  SetNibble(expected, 35132, 0xC);
  for (int n = 35133; n <= 35135; ++n) SetNibble(expected, n, 0x4);
  EXPECT_EQ(YearFile(1, 2023), expected);

  // The other four slots open the next year's file as plain continuation marks: the run's start
  // stays in the 2023 file, so no 0xC appears here.
  std::string next = EmptyYear();
  for (int n = 0; n <= 3; ++n) SetNibble(next, n, 0x4);
  EXPECT_EQ(YearFile(1, 2024), next);
  EXPECT_EQ(Site.ReadFile(Folder(1) + "day2024.bin"), std::string(366, '\0'));

  // The text is stored once, under the year and slot index of the start, although both years
  // receive their year and day files.
  EXPECT_EQ(Site.List("diary/1"), (std::vector<std::string>{"2023_35132_7.appt", "day2023.bin", "day2024.bin",
                                                             "year2023.bin", "year2024.bin"}));
  EXPECT_EQ(Site.ReadFile(Folder(1) + "2023_35132_7.appt"), "Meeting");
}

TEST_F(WriterStore, RunOverAbsentLeapDayMarksItWithoutCountingIt) {
  // 28 February 1999, 23:00, 8 slots: 4 on the 28th, 96 on day index 59, 4 on 1 March.
  AddAppointment(Date{1999, 2, 28}, 92, 8, 3);
  const std::string year = YearFile(1, 1999);
  // 28 February has day index 58, so the start is 58 * 96 + 92 = 5660 and the marks reach index
  // 5763. The absent day is marked so that the run stays unbroken, yet its 96 slots do not use up
  // the duration.
  const int start = SlotIndex(2, 28, 92);
  std::string expected = EmptyYear();
  SetNibble(expected, start, 0xC);
  for (int n = start + 1; n < start + 104; ++n) SetNibble(expected, n, 0x4);
  EXPECT_EQ(year, expected);
  int marked = 0;
  for (int n = 0; n < 35136; ++n) marked += Nibble(year, n) != 0;
  EXPECT_EQ(marked, 104);
  // Index 5763, or 1 March 00:45, is the last marked slot; the next one must be clear.
  EXPECT_EQ(Nibble(year, SlotIndex(3, 1, 3)), 0x4);
  EXPECT_EQ(Nibble(year, SlotIndex(3, 1, 4)), 0);
}

// Here 29 February exists, so its slots use up the duration: four on the 28th and four on the
// 29th, ending at 01:00.
TEST_F(WriterStore, RunOverLeapDayOfLeapYearCountsIt) {
  AddAppointment(Date{2000, 2, 28}, 92, 8, 3);
  const std::string year = YearFile(1, 2000);
  EXPECT_EQ(Nibble(year, SlotIndex(2, 28, 92)), 0xC);
  EXPECT_EQ(Nibble(year, SlotIndex(2, 29, 3)), 0x4);
  EXPECT_EQ(Nibble(year, SlotIndex(2, 29, 4)), 0);
}

// 1 March has day index 60 even in a common year, because index 59 is kept for 29 February: 60 *
// 96 + 41 = 5801. With a duration of one slot there is a start mark and no continuation.
TEST_F(WriterStore, StartMarkByteAndHalf) {
  // 10:15 on 1 March 1999: slot index 5801, the low half of byte 2900.
  AddAppointment(Date{1999, 3, 1}, 41, 1, 5);
  std::string expected = EmptyYear();
  expected[2900] = '\x0C';
  EXPECT_EQ(YearFile(1, 1999), expected);
  EXPECT_TRUE(HasFile(1, "1999_5801_5.appt"));
}

TEST_F(WriterStore, DurationZeroWritesNothing) {
  // Creates the year file beforehand, so the comparison below has a file to read whether or not
  // the write makes one.
  EnsureYearFile(site, files, 1, "2024");
  AddAppointment(Date{2024, 5, 1}, 40, 0, 5);
  EXPECT_EQ(YearFile(1, 2024), EmptyYear());
  EXPECT_FALSE(HasFile(1, "2024_" + std::to_string(SlotIndex(5, 1, 40)) + "_5.appt"));
}

// Line breaks and angle brackets must reach the file unescaped and unconverted.
TEST_F(WriterStore, TextIsStoredExactly) {
  auto& action = Appointment(RequestKind::AddAppointment, Date{2024, 5, 1}, 40, 2, "1");
  action.EntryId = Number(9);
  action.Entry = "a\r\nb <B>";
  WriteAppointmentOf(1);
  EXPECT_EQ(Site.ReadFile(Folder(1) + "2024_" + std::to_string(SlotIndex(5, 1, 40)) + "_9.appt"), "a\r\nb <B>");
}

TEST_F(WriterStore, RemovingRunIntoNextYearClearsBothFiles) {
  AddAppointment(Date{2023, 12, 31}, 92, 8, 7);
  // A following appointment right after the run must survive the removal.
  AddAppointment(Date{2024, 1, 1}, 4, 2, 8);
  // The participants file is shared by everyone on the entry and lies outside their folders.
  // Removing user 1's copy takes out that id only, so user 2 stays.
  Site.WriteFile("diary/entry_7.data", EncodeIds({1, 2}));

  DeleteAppointment(Date{2023, 12, 31}, 92, 7);
  EXPECT_EQ(YearFile(1, 2023), EmptyYear());
  std::string next = EmptyYear();
  // The neighbour's 0xC at slot 4 is what separates it from the run ending at slot 3; clearing
  // must stop there and not take its marks as well.
  SetNibble(next, 4, 0xC);
  SetNibble(next, 5, 0x4);
  EXPECT_EQ(YearFile(1, 2024), next);
  EXPECT_FALSE(HasFile(1, "2023_35132_7.appt"));
  EXPECT_TRUE(HasFile(1, "2024_4_8.appt"));
  EXPECT_EQ(Site.ReadFile("diary/entry_7.data"), EncodeIds({2}));
}

// User 1 is the only participant left, so the whole file goes instead of staying behind empty, and
// no .temp file remains. Day notes behave differently, see
// RemovingLastDayNoteCopyLeavesEmptyParticipantsFile.
TEST_F(WriterStore, RemovingLastCopyDeletesParticipantsFile) {
  AddAppointment(Date{2024, 6, 3}, 40, 4, 12);
  Site.WriteFile("diary/entry_12.data", EncodeIds({1}));
  DeleteAppointment(Date{2024, 6, 3}, 40, 12);
  EXPECT_FALSE(Site.Exists("diary/entry_12.data"));
  EXPECT_FALSE(Site.Exists("diary/entry_12.temp"));
}

// Slot 44 is marked, but as a continuation of entry 5, and entry 4 has no text file there.
// Clearing from that slot would cut entry 5 short, so the year file must stay byte for byte the
// same.
TEST_F(WriterStore, RemovalWithStaleStartLeavesOtherAppointmentAlone) {
  // Entry 5 runs 10:00-12:00; a request names entry 4 at 11:00, inside entry 5's run.
  AddAppointment(Date{2024, 6, 3}, 40, 8, 5);
  const std::string before = YearFile(1, 2024);
  Site.WriteFile("diary/entry_4.data", EncodeIds({1}));
  DeleteAppointment(Date{2024, 6, 3}, 44, 4);
  EXPECT_EQ(YearFile(1, 2024), before);
  EXPECT_TRUE(HasFile(1, "2024_" + std::to_string(SlotIndex(6, 3, 40)) + "_5.appt"));
}

TEST_F(WriterStore, RemovalActsOnlyOnParticipantsStillListed) {
  AddAppointment(Date{2024, 6, 3}, 40, 4, 12);
  const std::string before = YearFile(1, 2024);
  // Date, start and entry id all match the stored appointment. Only the new list, which names user
  // 2 alone, keeps user 1's copy from being removed.
  auto& action = Appointment(RequestKind::EditAppointment, Date{2024, 6, 3}, 40, 4, "2");
  action.UserIdListOld = IdList("1");
  action.EntryIdOld = Number(12);
  RemoveAppointmentOf(1);
  EXPECT_EQ(YearFile(1, 2024), before);
}

// The mark says that a slot has notes, not how many. It may be cleared only when the last note of
// that slot is removed, so it survives the first deletion and goes with the second.
TEST_F(WriterStore, TwoTimedNotesShareOneMark) {
  const Date date = Date{2024, 3, 4};
  const int n = SlotIndex(3, 4, 37);
  WriteTimedNoteAt(1, date, 37, "20", "first");
  WriteTimedNoteAt(1, date, 37, "21", "second");
  EXPECT_EQ(Nibble(YearFile(1, 2024), n), 0x1);
  EXPECT_EQ(Site.ReadFile(Folder(1) + "2024_" + std::to_string(n) + "_20.note"), "first");
  Site.WriteFile("diary/entry_20.data", EncodeIds({1}));
  Site.WriteFile("diary/entry_21.data", EncodeIds({1}));

  auto& action = TimedNote(RequestKind::DeleteTimedNote, date, 37, "1");
  action.EntryIdOld = Number(20);
  RemoveTimedNoteOf(1);
  EXPECT_EQ(Nibble(YearFile(1, 2024), n), 0x1);
  EXPECT_FALSE(HasFile(1, "2024_" + std::to_string(n) + "_20.note"));
  EXPECT_FALSE(Site.Exists("diary/entry_20.data"));

  action.EntryIdOld = Number(21);
  RemoveTimedNoteOf(1);
  EXPECT_EQ(YearFile(1, 2024), EmptyYear());
  EXPECT_FALSE(Site.Exists("diary/entry_21.data"));
}

// The note mark 0x1 is combined with the start mark 0xC to give 0xD; neither write may overwrite
// the other's bits.
TEST_F(WriterStore, NoteMarkBesideStartMark) {
  AddAppointment(Date{2024, 3, 4}, 37, 2, 5);
  WriteTimedNoteAt(1, Date{2024, 3, 4}, 37, "6", "note");
  EXPECT_EQ(Nibble(YearFile(1, 2024), SlotIndex(3, 4, 37)), 0xD);
}

// Entry 30 has no note at this slot, so the removal must change nothing: the id stays in the
// participants file, and the mark stays because entry 20 still needs it.
TEST_F(WriterStore, RemovingMissingTimedNoteKeepsParticipantsFile) {
  WriteTimedNoteAt(1, Date{2024, 3, 4}, 10, "20", "x");
  Site.WriteFile("diary/entry_30.data", EncodeIds({1}));
  auto& action = TimedNote(RequestKind::DeleteTimedNote, Date{2024, 3, 4}, 10, "1");
  action.EntryIdOld = Number(30);
  RemoveTimedNoteOf(1);
  EXPECT_EQ(Site.ReadFile("diary/entry_30.data"), EncodeIds({1}));
  EXPECT_EQ(Nibble(YearFile(1, 2024), SlotIndex(3, 4, 10)), 0x1);
}

// Every occurrence of the dropped id goes, the rest keep their order, and KeepEmpty decides
// whether an emptied list leaves an empty file or none.
TEST_F(WriterStore, DropParticipantKeepsOrderAndEmptiness) {
  struct Case {
    const char* Name;
    std::vector<int32_t> Before;
    int32_t Drop;
    bool KeepEmpty;
    bool Remains;
    std::vector<int32_t> After;
  };
  const int32_t group = AdminSite::GroupId(2);
  const Case cases[] = {
      {"middle of three", {1, 2, group}, 2, false, true, {1, group}},
      {"id twice", {3, 1, 3}, 3, false, true, {1}},
      {"not listed", {1, 2}, 4, false, true, {1, 2}},
      {"last, not kept", {1}, 1, false, false, {}},
      {"last, kept empty", {1}, 1, true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The participants file is rewritten directly through Site for each case, so a new cache keeps
    // anything held from the previous case out of the result.
    files = FileCache();
    Site.WriteFile("diary/entry_50.data", EncodeIds(c.Before));
    DropParticipant(site, files, "50", c.Drop, c.KeepEmpty);
    ASSERT_EQ(Site.Exists("diary/entry_50.data"), c.Remains);
    if (c.Remains) {
      EXPECT_EQ(Site.ReadFile("diary/entry_50.data"), EncodeIds(c.After));
    }
    EXPECT_FALSE(Site.Exists("diary/entry_50.temp"));
  }
  files = FileCache();
  DropParticipant(site, files, "51", 1, false);  // no participants file: nothing happens
  EXPECT_FALSE(Site.Exists("diary/entry_51.data"));
}

TEST_F(WriterStore, DayNoteFileNames) {
  struct Case {
    Date Day;
    const char* Name;
  };
  // Names use the day index counted from 0, with 59 reserved for 29 February. 1 March is therefore
  // 60 and 31 December 365 in 2001 as well.
  const Case cases[] = {{Date{2000, 2, 29}, "2000_day_59_40.note"},
                         {Date{2001, 3, 1}, "2001_day_60_40.note"},
                         {Date{2001, 12, 31}, "2001_day_365_40.note"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto& action = DayNote(RequestKind::AddGeneralNote, c.Day, "1");
    action.EntryId = Number(40);
    WriteDayNoteOf(1);
    EXPECT_EQ(Site.ReadFile(Folder(1) + c.Name), "Reminder");
  }
  // Day notes set no marks.
  EXPECT_FALSE(Site.Exists(Folder(1) + "year2000.bin"));
}

TEST_F(WriterStore, RemovingLastDayNoteCopyLeavesEmptyParticipantsFile) {
  const int32_t group = Site.AddGroup(1, "Sales");
  auto& add = DayNote(RequestKind::AddGeneralNote, Date{2024, 7, 1}, "1", std::to_string(group));
  add.EntryId = Number(60);
  WriteDayNoteOf(1);
  WriteDayNoteOf(group);
  Site.WriteFile("diary/entry_60.data", EncodeIds({1, group}));

  // Both lists name the user and the group, so one record serves both removals below.
  auto& del = DayNote(RequestKind::DeleteGeneralNote, Date{2024, 7, 1}, "1", std::to_string(group));
  del.EntryIdOld = Number(60);
  RemoveDayNoteOf(1);
  EXPECT_EQ(Site.ReadFile("diary/entry_60.data"), EncodeIds({group}));
  EXPECT_FALSE(HasFile(1, "2024_day_182_60.note"));
  // The group's text file is already gone: the group still leaves the participants file.
  std::filesystem::remove(Site.Diary + std::to_string(group) + "/2024_day_182_60.note");
  // A missing text file does not stop a day note's removal, unlike a timed note's. The last id is
  // dropped and the participants file remains with no content.
  RemoveDayNoteOf(group);
  EXPECT_TRUE(Site.Exists("diary/entry_60.data"));
  EXPECT_EQ(Site.ReadFile("diary/entry_60.data"), "");
}

}  // namespace
