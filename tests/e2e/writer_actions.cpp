// Entry actions through the built program: what each add, edit and delete leaves in
// the store, the entry id counter, and the page the request ends on.
#include <gtest/gtest.h>

#include <string>

#include "support/Harness.h"
#include "writer_requests.h"

namespace {

using namespace writer_e2e;

// Posts entry forms to the program and checks everything an action leaves behind: text files,
// marks in the year files, participants files, the entry id counter and the page it ends on. A
// test builds its request with the helpers, sends it through Expect, which checks the page, and
// then reads the store directly. Edits and deletes need the old values of an entry, added with
// WithOld or With, and the ids in them depend on how many entries the same test stored before.
// Each test has its own site, so ids start again from 1.
class WriterActions : public ::testing::Test {
 protected:
  AdminSite site;
  int32_t sales = 0;

  // The site's own templates are copied because the actions end on rendered pages, such as the
  // week, conflict and delete query pages. The group's id comes from AddGroup and is used as an
  // owner like the user ids.
  void SetUp() override {
    site.CopySiteTemplates();
    site.AddUser(1, "Berg, Anna", "anna");
    site.AddUser(2, "Alm, Per", "per");
    site.AddUser(3, "Lund, Eva", "eva");
    sales = site.AddGroup(1, "Sales");
  }

  std::string ErrorCode() const {
    return site.Exists("diary/errorcode.txt") ? site.ReadFile("diary/errorcode.txt") : "";
  }

  // A failed ASSERT leaves this function but not the test that called it, so the checks after a
  // wrong page still run. The message holds the request and the program's error text to tell the
  // cases apart.
  void Expect(const FormPairs& request, const std::string& page) {
    const RunResult result = site.Post(Query(request));
    ASSERT_EQ(result.Out, Location(page)) << Query(request) << "\n" << ErrorCode() << result.Err;
  }

  std::string Folder(int32_t id) const { return "diary/" + std::to_string(id) + "/"; }
  // Returns the raw bytes, two slots to a byte; Nibble picks out the mark of one slot.
  std::string YearFile(int32_t id, int year) const {
    return site.ReadFile(Folder(id) + "year" + std::to_string(year) + ".bin");
  }
};

const When March5At10{2024, 3, 5, 40};

// Each participant, the group included, gets a full copy of the text and marks under one shared
// id. The lists are given as "2,1" and the group, and the participants file must keep that order,
// users before groups.
TEST_F(WriterActions, AddStoresEveryCopyAndParticipantsFile) {
  Expect(AppointmentRequest("Add_Appointment", March5At10, 6, "2,1", std::to_string(sales)), "/diary/1/week.htm");
  for (int32_t id : {2, 1, sales}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(site.ReadFile(Folder(id) + AppointmentName(March5At10, 1)), "Meeting");
    const std::string year = YearFile(id, 2024);
    // 5 March is day 64 of a 366-day year counted from 0, so slot 40 is 64 x 96 + 40 = 6184. The
    // start is marked 0xC, the five slots after it 0x4, and the seventh must be free.
    const int n = SlotIndex(3, 5, 40);
    EXPECT_EQ(Nibble(year, n), 0xC);
    for (int k = 1; k < 6; ++k) EXPECT_EQ(Nibble(year, n + k), 0x4);
    EXPECT_EQ(Nibble(year, n + 6), 0);
    // The add also leaves a day file of 366 zero bytes, although it stored no daily entry.
    EXPECT_EQ(site.ReadFile(Folder(id) + "day2024.bin"), std::string(366, '\0'));
  }
  EXPECT_EQ(site.ReadFile("diary/entry_1.data"), EncodeIds({2, 1, sales}));
  EXPECT_EQ(LastEntry(site), 1);
  // The week page shows the new entry.
  EXPECT_NE(site.ReadFile("diary/1/week.htm").find("Meeting"), std::string::npos);
}

// Only the exact text "Day" leads to the day page; "None" and the lower-case "day" both end on the
// week page.
TEST_F(WriterActions, ReturnPageFollowsViewOld) {
  struct Case {
    const char* ViewOld;
    const char* Page;
  };
  const Case cases[] = {{"Day", "/diary/1/day.htm"},
                         {"Week", "/diary/1/week.htm"},
                         {"None", "/diary/1/week.htm"},
                         {"day", "/diary/1/week.htm"}};
  int slot = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ViewOld);
    const When when{2024, 3, 5, slot};
    // Steps of 8 slots keep the appointments of 4 slots apart, so none of them clashes. The timed
    // note in the same slot as an appointment is no clash either.
    slot += 8;
    Expect(With(AppointmentRequest("Add_Appointment", when, 4, "1"), "viewold", c.ViewOld), c.Page);
    Expect(With(TimedNoteRequest("Add_Note", when, "1"), "viewold", c.ViewOld), c.Page);
    Expect(With(DayNoteRequest("Add_Note", when, "1"), "viewold", c.ViewOld), c.Page);
  }
  // Four views with three entries each use twelve ids.
  EXPECT_EQ(LastEntry(site), 12);
}

// An edit stores the entry as a new one and removes the old, so the id changes from 1 to 2 and the
// participants file is replaced with it.
TEST_F(WriterActions, EditMovesEntryUnderNewId) {
  Expect(AppointmentRequest("Add_Appointment", March5At10, 4, "1,2"), "/diary/1/week.htm");
  const When moved{2024, 3, 6, 41};
  Expect(WithOld(AppointmentRequest("Edit_Appointment", moved, 2, "1,2"), March5At10, 4, 1, "1,2"),
         "/diary/1/week.htm");
  for (int32_t id : {1, 2}) {
    SCOPED_TRACE(id);
    // The whole file list is compared, so a leftover of the old entry would show.
    EXPECT_EQ(StoreFiles(site, id),
              (std::vector<std::string>{AppointmentName(moved, 2), "day2024.bin", "year2024.bin"}));
    const std::string year = YearFile(id, 2024);
    // All four old slots must be cleared, although the new appointment is just two slots long.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Nibble(year, SlotIndex(3, 5, 40) + k), 0);
    EXPECT_EQ(Nibble(year, SlotIndex(3, 6, 41)), 0xC);
    EXPECT_EQ(Nibble(year, SlotIndex(3, 6, 42)), 0x4);
  }
  EXPECT_FALSE(site.Exists("diary/entry_1.data"));
  EXPECT_EQ(site.ReadFile("diary/entry_2.data"), EncodeIds({1, 2}));
  EXPECT_EQ(LastEntry(site), 2);
}

// Leaving user 2 out of the new list does not delete his copy. The entry splits: user 2 keeps id 1
// and user 1 holds id 2 at the same time, each with a participants file naming its own holder. The
// page then asks about user 2 by name.
TEST_F(WriterActions, EditTakingParticipantOffAsksAboutTheRest) {
  Expect(AppointmentRequest("Add_Appointment", March5At10, 4, "1,2"), "/diary/1/week.htm");
  Expect(WithOld(AppointmentRequest("Edit_Appointment", March5At10, 4, "1"), March5At10, 4, 1, "1,2"),
         "/diary/1/deletequery.htm");
  // User 2 keeps the stored entry; user 1 holds the new one.
  EXPECT_EQ(StoreFiles(site, 2), (std::vector<std::string>{AppointmentName(March5At10, 1), "day2024.bin",
                                                            "year2024.bin"}));
  EXPECT_EQ(StoreFiles(site, 1), (std::vector<std::string>{AppointmentName(March5At10, 2), "day2024.bin",
                                                            "year2024.bin"}));
  EXPECT_EQ(site.ReadFile("diary/entry_1.data"), EncodeIds({2}));
  EXPECT_EQ(site.ReadFile("diary/entry_2.data"), EncodeIds({1}));
  const std::string page = site.ReadFile("diary/1/deletequery.htm");
  EXPECT_NE(page.find("Per Alm"), std::string::npos) << page;
}

TEST_F(WriterActions, DeleteRunsNoCheckAndWritesNoParticipantsFile) {
  Expect(AppointmentRequest("Add_Appointment", March5At10, 4, "1"), "/diary/1/week.htm");
  // Another appointment of user 1 that overlaps the new values of the delete request.
  const When other{2024, 3, 5, 44};
  Expect(AppointmentRequest("Add_Appointment", other, 4, "1"), "/diary/1/week.htm");
  // A check of user 1 would now examine user 3 and create user 3's year file.
  site.WriteMembership("1", {3});
  // Makes sure the later check means something: the file must not exist before the delete.
  ASSERT_FALSE(site.Exists("diary/3/year2024.bin"));
  ASSERT_EQ(LastEntry(site), 2);

  // The request's new values cover slots 40 to 47 and would clash with the appointment at 44. The
  // old values cover slots 40 to 43, and those are the ones to clear.
  Expect(WithOld(AppointmentRequest("Delete_Appointment", March5At10, 8, "1"), March5At10, 4, 1, "1"),
         "/diary/1/week.htm");
  EXPECT_FALSE(site.Exists("diary/3/year2024.bin"));
  // A delete stores nothing new, so the counter stays at 2 and there is no file for an id 3.
  EXPECT_EQ(LastEntry(site), 2);
  EXPECT_FALSE(site.Exists("diary/entry_1.data"));
  EXPECT_FALSE(site.Exists("diary/entry_3.data"));
  EXPECT_EQ(StoreFiles(site, 1), (std::vector<std::string>{AppointmentName(other, 2), "day2024.bin",
                                                            "year2024.bin"}));
  EXPECT_EQ(Nibble(YearFile(1, 2024), SlotIndex(3, 5, 40)), 0);
  // The neighbour's start mark survives, which shows that the old length of 4 was cleared and not
  // the new length of 8.
  EXPECT_EQ(Nibble(YearFile(1, 2024), SlotIndex(3, 5, 44)), 0xC);
}

TEST_F(WriterActions, ClashingAddIsStoredAsOneTimedNotePerDay) {
  // User 2 is busy from 23:00 to 24:00. That is the blocker for the appointment below, and it uses
  // up id 1.
  Expect(AppointmentRequest("Add_Appointment", {2024, 3, 5, 92}, 4, "2", "0", 2), "/diary/2/week.htm");
  // Replaces the site's conflict template, so the date can be cut out as the text before the first
  // bar.
  site.WriteTemplate("conflicttemplate.htm", "***DAY*** ***MONTH*** ***YEAR***|***USER_CONFLICTS***\n");
  // 22:30 for three hours, into the next day.
  const When late{2024, 3, 5, 90};
  // The run covers slots 90 to 95 and then 0 to 5 of the next day, and meets the blocker at slot
  // 92. It becomes one note per day, each with its own id: 2 at 22:30 and 3 at midnight.
  Expect(AppointmentRequest("Add_Appointment", late, 12, "1,2"), "/diary/1/conflict.htm");
  const When nextDay{2024, 3, 6, 0};
  for (int32_t id : {1, 2}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(site.ReadFile(Folder(id) + NoteName(late, 2)), "Meeting");
    EXPECT_EQ(site.ReadFile(Folder(id) + NoteName(nextDay, 3)), "Meeting (cont.)");
    // Masked because a slot can hold appointment bits beside the note bit; only the note bit
    // matters here.
    EXPECT_EQ(Nibble(YearFile(id, 2024), SlotIndex(3, 5, 90)) & 0x1, 0x1);
    EXPECT_EQ(Nibble(YearFile(id, 2024), SlotIndex(3, 6, 0)) & 0x1, 0x1);
  }
  EXPECT_FALSE(site.Exists(Folder(1) + AppointmentName(late, 2)));
  // Compared unmasked: user 1 must have the note mark alone, with no trace of the appointment that
  // was turned away.
  EXPECT_EQ(Nibble(YearFile(1, 2024), SlotIndex(3, 5, 90)), 0x1);
  EXPECT_EQ(site.ReadFile("diary/entry_2.data"), EncodeIds({1, 2}));
  EXPECT_EQ(site.ReadFile("diary/entry_3.data"), EncodeIds({1, 2}));
  EXPECT_EQ(LastEntry(site), 3);
  // The page shows the appointment's own date, not the day after the last note.
  const std::string page = site.ReadFile("diary/1/conflict.htm");
  EXPECT_EQ(page.substr(0, page.find('|')), "5 March 2024") << page;
  EXPECT_NE(page.find("Per Alm"), std::string::npos) << page;
  // This is the time at which the clash begins, slot 92 or 23:00, not the 22:30 start of the new
  // appointment.
  EXPECT_NE(page.find("23:00 on 5 March 2024"), std::string::npos) << page;
}

// Both appointments run from 23:00 to 01:00 and are blocked at 00:30 on the following day. The
// second case goes from 28 February straight to 1 March, although the year file keeps room for a
// 29 February in every year.
TEST_F(WriterActions, ConversionStepsOverYearEndAndAbsentLeapDay) {
  struct Case {
    const char* Name;
    When Blocker;   // user 2's appointment in the way
    When Start;     // the clashing appointment, 2 hours
    When Continued; // where its second note lands
  };
  const Case cases[] = {
      {"year end", {2025, 1, 1, 2}, {2024, 12, 31, 92}, {2025, 1, 1, 0}},
      {"no 29 February", {2023, 3, 1, 2}, {2023, 2, 28, 92}, {2023, 3, 1, 0}},
  };
  int32_t id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Expect(AppointmentRequest("Add_Appointment", c.Blocker, 4, "2", "0", 2), "/diary/2/week.htm");
    Expect(AppointmentRequest("Add_Appointment", c.Start, 8, "1,2"), "/diary/1/conflict.htm");
    // Each case uses three ids: one for the blocker and two for the notes. The notes are therefore
    // 2 and 3 in the first case, 5 and 6 in the second.
    id += 3;
    EXPECT_EQ(site.ReadFile(Folder(1) + NoteName(c.Start, id - 1)), "Meeting");
    EXPECT_EQ(site.ReadFile(Folder(1) + NoteName(c.Continued, id)), "Meeting (cont.)");
    // For the year-end case this reads the 2025 file, where the second note's mark belongs.
    EXPECT_EQ(Nibble(YearFile(1, c.Continued.Year), SlotIndex(c.Continued.Month, c.Continued.Day, 0)), 0x1);
    EXPECT_EQ(LastEntry(site), id);
  }
}

// User 3 is no participant, but is listed in the membership file of Sales, so the check of the
// group reaches her diary. One shared quarter hour is enough for a clash.
TEST_F(WriterActions, ClashThroughMembershipFileBlocks) {
  Expect(AppointmentRequest("Add_Appointment", March5At10, 4, "3", "0", 3), "/diary/3/week.htm");
  site.WriteMembership(std::to_string(sales), {3});
  Expect(AppointmentRequest("Add_Appointment", March5At10, 1, "1", std::to_string(sales)), "/diary/1/conflict.htm");
  // Nothing is written for the member, who only took part in the check.
  EXPECT_EQ(StoreFiles(site, 3), (std::vector<std::string>{AppointmentName(March5At10, 1), "day2024.bin",
                                                            "year2024.bin"}));
  // The conflict page names the busy member, not just the group she was reached through.
  EXPECT_NE(site.ReadFile("diary/1/conflict.htm").find("Eva Lund"), std::string::npos);
}

// A clashing add falls back to notes, but a clashing edit must leave everything as it was. The new
// run of slots 46 to 49 meets the other appointment at 48.
TEST_F(WriterActions, ClashingEditStoresNothing) {
  Expect(AppointmentRequest("Add_Appointment", March5At10, 4, "1"), "/diary/1/week.htm");
  const When other{2024, 3, 5, 48};
  Expect(AppointmentRequest("Add_Appointment", other, 4, "1"), "/diary/1/week.htm");
  // The state is recorded before the edit and compared whole afterwards, so the old entry's marks
  // and files must survive too.
  const std::string yearBefore = YearFile(1, 2024);
  const auto filesBefore = StoreFiles(site, 1);
  Expect(WithOld(AppointmentRequest("Edit_Appointment", {2024, 3, 5, 46}, 4, "1"), March5At10, 4, 1, "1"),
         "/diary/1/conflict.htm");
  EXPECT_EQ(YearFile(1, 2024), yearBefore);
  EXPECT_EQ(StoreFiles(site, 1), filesBefore);
  // The refused edit must not use up an id.
  EXPECT_EQ(LastEntry(site), 2);
  EXPECT_EQ(site.ReadFile("diary/entry_1.data"), EncodeIds({1}));
}

// The entry's old slots must not count against its own edit, or changing just the text would clash
// with itself. Even with the time unchanged, the entry moves to id 2 and the file of id 1 goes.
TEST_F(WriterActions, EditInPlaceIsFree) {
  Expect(AppointmentRequest("Add_Appointment", March5At10, 4, "1,2"), "/diary/1/week.htm");
  Expect(With(WithOld(AppointmentRequest("Edit_Appointment", March5At10, 4, "1,2"), March5At10, 4, 1, "1,2"),
              "entry", "Changed"),
         "/diary/1/week.htm");
  EXPECT_EQ(site.ReadFile(Folder(2) + AppointmentName(March5At10, 2)), "Changed");
  EXPECT_FALSE(site.Exists(Folder(2) + AppointmentName(March5At10, 1)));
}

TEST_F(WriterActions, TimedNoteAddEditDelete) {
  const When at{2024, 3, 5, 37};
  Expect(TimedNoteRequest("Add_Note", at, "1,2"), "/diary/1/week.htm");
  // Two notes at the same time are allowed. They share a single mark in user 1's year file, so the
  // mark cannot tell how many notes stand there.
  Expect(TimedNoteRequest("Add_Note", at, "1"), "/diary/1/week.htm");
  EXPECT_EQ(site.ReadFile("diary/entry_1.data"), EncodeIds({1, 2}));
  EXPECT_EQ(Nibble(YearFile(1, 2024), SlotIndex(3, 5, 37)), 0x1);

  // Edit note 1 to another time, keeping both users.
  const When later{2024, 3, 5, 60};
  // The old values are set one by one: the old start, the old id and both old participant lists.
  FormPairs edit = With(TimedNoteRequest("Edit_Note", later, "1,2"), "startold", "37");
  edit = With(With(With(edit, "entryidold", "1"), "useridlistold", "1,2"), "groupidlistold", "0");
  Expect(edit, "/diary/1/week.htm");
  EXPECT_EQ(StoreFiles(site, 2), (std::vector<std::string>{NoteName(later, 3), "day2024.bin", "year2024.bin"}));
  // User 2 held just note 1 at 09:15, so with that note moved his slot must be free.
  EXPECT_EQ(Nibble(YearFile(2, 2024), SlotIndex(3, 5, 37)), 0);
  // Note 2 still stands at 09:15 for user 1: the mark stays.
  EXPECT_EQ(Nibble(YearFile(1, 2024), SlotIndex(3, 5, 37)), 0x1);
  EXPECT_FALSE(site.Exists("diary/entry_1.data"));

  FormPairs remove = With(TimedNoteRequest("Delete_Note", at, "1"), "startold", "37");
  remove = With(With(remove, "entryidold", "2"), "useridlistold", "1");
  Expect(remove, "/diary/1/week.htm");
  // With the last note at 09:15 gone, the mark is cleared.
  EXPECT_EQ(Nibble(YearFile(1, 2024), SlotIndex(3, 5, 37)), 0);
  EXPECT_FALSE(site.Exists("diary/entry_2.data"));
  // The edit took id 3 and the delete took none.
  EXPECT_EQ(LastEntry(site), 3);
}

// 29 February has day index 31 + 28 = 59, counted from 0. A day note is named by that index
// instead of a slot, and it neither needs nor creates a year file.
TEST_F(WriterActions, DayNoteAddAndDeleteLeavesEmptyParticipantsFile) {
  const When leapDay{2024, 2, 29, 0};
  Expect(DayNoteRequest("Add_Note", leapDay, "1", std::to_string(sales)), "/diary/1/week.htm");
  EXPECT_EQ(site.ReadFile(Folder(1) + "2024_day_59_1.note"), "Meeting");
  EXPECT_EQ(site.ReadFile(Folder(sales) + "2024_day_59_1.note"), "Meeting");
  EXPECT_EQ(site.ReadFile("diary/entry_1.data"), EncodeIds({1, sales}));
  EXPECT_FALSE(site.Exists(Folder(1) + "year2024.bin"));

  FormPairs remove = DayNoteRequest("Delete_Note", leapDay, "1", std::to_string(sales));
  remove = With(With(With(remove, "entryidold", "1"), "useridlistold", "1"), "groupidlistold", std::to_string(sales));
  Expect(remove, "/diary/1/week.htm");
  EXPECT_FALSE(site.Exists(Folder(1) + "2024_day_59_1.note"));
  EXPECT_FALSE(site.Exists(Folder(sales) + "2024_day_59_1.note"));
  // Checked apart from the content, because the file has to remain and be empty. Deleting a timed
  // note removes its participants file instead.
  ASSERT_TRUE(site.Exists("diary/entry_1.data"));
  EXPECT_EQ(site.ReadFile("diary/entry_1.data"), "");
  EXPECT_EQ(LastEntry(site), 1);
}

// Runs add, edit and delete twice over, to show that a delete leaves the store fit for the next
// add. The view to return to works as it does for the other entries.
TEST_F(WriterActions, DailyEntriesAreStoredAndReturnToView) {
  struct Case {
    const char* Action;
    int EntryType;
    const char* ViewOld;
    const char* Page;
  };
  // Each edit and delete acts on the span the step before stored (ids 1, 2, then 3, 4).
  const Case cases[] = {{"Add_Daily", 4, "Day", "/diary/1/day.htm"},
                         {"Edit_Daily", 5, "Week", "/diary/1/week.htm"},
                         {"Delete_Daily", 5, "None", "/diary/1/week.htm"}};
  int32_t last = 0;
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Action) + " " + std::to_string(c.EntryType));
      FormPairs request = With(DailyRequest(c.Action, c.EntryType, March5At10), "viewold", c.ViewOld);
      // An add has no old values. The edit and the delete name the entry through last, so each
      // step depends on the one before it.
      if (c.Action != std::string("Add_Daily")) request = WithOld(request, March5At10, 2, last, "1");
      Expect(request, c.Page);
      // Add and edit each take a new id, and a delete takes none. Two rounds therefore end on 4.
      if (c.Action != std::string("Delete_Daily")) last = LastEntry(site);
    }
  }
  EXPECT_EQ(LastEntry(site), 4);
  // Only the year's files stay, without marks.
  EXPECT_EQ(StoreFiles(site, 1), (std::vector<std::string>{"day2024.bin", "year2024.bin"}));
  // Back to all zeros, so the deletes also cleared what the daily entries had marked.
  EXPECT_EQ(site.ReadFile("diary/1/day2024.bin"), std::string(366, '\0'));
  EXPECT_FALSE(site.Exists("diary/entry_4.data"));
}

TEST_F(WriterActions, WithoutLockEveryEntryActionWritesNothing) {
  // Points the lock's program at a path that does not exist, so no request can obtain the lock.
  site.SetIni("monitor", "Program", site.Root + "no-such-monitor");
  site.SetIni("monitor", "WaitSeconds", "1");
  const FormPairs requests[] = {AppointmentRequest("Add_Appointment", March5At10, 4, "1"),
                             TimedNoteRequest("Add_Note", March5At10, "1"),
                             DayNoteRequest("Add_Note", March5At10, "1")};
  for (const FormPairs& request : requests) {
    SCOPED_TRACE(Query(request));
    // Emptied before each request, so the word "lock" found afterwards must come from this request
    // and not from an earlier one.
    site.WriteFile("diary/errorcode.txt", "");
    Expect(request, "/exception.html");
    EXPECT_NE(ErrorCode().find("lock"), std::string::npos) << ErrorCode();
  }
  EXPECT_EQ(StoreFiles(site, 1), std::vector<std::string>{});
  // LastEntry gives -1 while no id has been used.
  EXPECT_EQ(LastEntry(site), -1);
  EXPECT_FALSE(site.Exists("diary/entry_1.data"));
}

// A 0 in a list names nobody, however often it is repeated, and neither does an empty list. The
// edit is refused as well, although its old list names user 1: the new participants are what
// counts.
TEST_F(WriterActions, AnEntryForNobodyIsRefusedAndStoresNothing) {
  const FormPairs requests[] = {AppointmentRequest("Add_Appointment", March5At10, 4, "0"),
                             AppointmentRequest("Add_Appointment", March5At10, 4, "0", "0,0"),
                             WithOld(AppointmentRequest("Edit_Appointment", March5At10, 4, ""), March5At10, 4, 1, "1"),
                             TimedNoteRequest("Add_Note", March5At10, "0"),
                             DayNoteRequest("Add_Note", March5At10, "0", "")};
  for (const FormPairs& request : requests) {
    SCOPED_TRACE(Query(request));
    Expect(request, "/diary/error008.htm");
  }
  EXPECT_EQ(StoreFiles(site, 1), std::vector<std::string>{});
  EXPECT_EQ(LastEntry(site), -1);
  // A group alone is somebody.
  Expect(DayNoteRequest("Add_Note", March5At10, "0", std::to_string(sales)), "/diary/1/week.htm");
}

// The unknown id stands last, in the group list, and first, so its place must not matter. User 1
// is valid in all three requests and must still receive nothing.
TEST_F(WriterActions, UnknownParticipantWritesNothingAndUsesNoId) {
  // User 7 has no folder: every participant is checked before anything is written.
  const std::vector<FormPairs> requests = {
      TimedNoteRequest("Add_Note", March5At10, "1,7"),
      DayNoteRequest("Add_Note", March5At10, "1", "7"),
      AppointmentRequest("Add_Appointment", March5At10, 4, "7,1"),
  };
  for (const FormPairs& request : requests) {
    SCOPED_TRACE(Query(request));
    Expect(request, "/exception.html");
    EXPECT_NE(ErrorCode().find("participant 7"), std::string::npos) << ErrorCode();
    EXPECT_EQ(LastEntry(site), -1);
    EXPECT_EQ(StoreFiles(site, 1), std::vector<std::string>{});
    EXPECT_FALSE(site.Exists("diary/entry_1.data"));
  }
  Expect(AppointmentRequest("Add_Appointment", {2024, 3, 5, 60}, 4, "1"), "/diary/1/week.htm");
  // The first valid add gets id 1, so the three refused requests left no gap in the numbering.
  EXPECT_EQ(LastEntry(site), 1);
  EXPECT_TRUE(site.Exists(Folder(1) + AppointmentName({2024, 3, 5, 60}, 1)));
}

}  // namespace

// The form's end (sent by its script beside the length) decides the length; an end
// before the start is refused and nothing is stored.
TEST_F(WriterActions, AnEndSetsTheLengthAndAnEndBeforeTheStartIsRefused) {
  const auto withEnd = [](FormPairs pairs, const std::string& date, const std::string& hours,
                          const std::string& minutes) {
    // The pairs are taken by value, so adding the end fields does not touch the request that was
    // passed in.
    pairs.insert(pairs.end(), {{"enddate", date}, {"endhours", hours}, {"endminutes", minutes}});
    return pairs;
  };
  // 10:00 on 5 March to 01:30 on 6 March: 62 quarter hours, whatever the length fields say.
  Expect(withEnd(AppointmentRequest("Add_Appointment", March5At10, 4, "1"), "2024-03-06", "01", "30"),
         "/diary/1/week.htm");
  const std::string year = YearFile(1, 2024);
  // From 10:00 to midnight is 56 slots and 01:30 adds 6, which makes 62. The last mark is
  // therefore at n + 61 and n + 62 is free, despite the length of 4 in the request.
  const int n = SlotIndex(3, 5, 40);
  EXPECT_EQ(Nibble(year, n), 0xC);
  EXPECT_EQ(Nibble(year, n + 61), 0x4);
  EXPECT_EQ(Nibble(year, n + 62), 0);

  struct Refused {
    const char* Date;
    const char* Hours;
    const char* Minutes;
  };
  // The start is 10:00 on 7 March. Two ends lie on earlier days, 30 February is no date, 5.3.2024
  // is in another form, 24 is no hour of the day, and 8 March 2025 is more than a year after the
  // start.
  for (const Refused& end : {Refused{"2024-03-05", "09", "45"}, Refused{"2024-03-04", "23", "00"},
                             Refused{"2024-02-30", "12", "00"}, Refused{"5.3.2024", "12", "00"},
                             Refused{"2024-03-05", "24", "00"}, Refused{"2025-03-08", "12", "00"}}) {
    SCOPED_TRACE(std::string(end.Date) + " " + end.Hours + ":" + end.Minutes);
    Expect(withEnd(AppointmentRequest("Add_Appointment", {2024, 3, 7, 40}, 4, "1"), end.Date, end.Hours,
                   end.Minutes),
           "/diary/error004.htm");
  }
  // Id 2 would have been the next one, so its absence and the counter still at 1 show that none of
  // the six was stored.
  EXPECT_FALSE(site.Exists(Folder(1) + AppointmentName({2024, 3, 7, 40}, 2)));
  EXPECT_EQ(LastEntry(site), 1);
}
