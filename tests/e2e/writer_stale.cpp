// Changes that must write nothing: edits and deletes from forms whose entry was
// changed or deleted meanwhile, crafted ids and slots, and dates the calendar lacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Harness.h"
#include "writer_requests.h"

namespace {

using namespace writer_e2e;

// The last number counts quarter hours from midnight: 40 / 4 = 10 o'clock, 48 / 4 = 12 o'clock.
const When March5At10{2024, 3, 5, 40};
const When March6At12{2024, 3, 6, 48};

// GoogleTest builds a new fixture, and so a new site, for each test. The tests rely on that when
// they expect the first entry they add to have id 1.
class WriterStale : public ::testing::Test {
 protected:
  AdminSite site;
  // The id that AddGroup returns. It also names the group's folder under diary/, so loops over
  // folders treat it like users 1 and 2.
  int32_t sales = 0;

  void SetUp() override {
    site.CopySiteTemplates();
    site.AddUser(1, "Berg, Anna", "anna");
    site.AddUser(2, "Alm, Per", "per");
    sales = site.AddGroup(1, "Sales");
  }

  // Gives standard output only. The harness has already cut the page key out of the address, so
  // the answer can be compared with a plain Location text.
  std::string Post(const FormPairs& request) { return site.Post(Query(request)).Out; }

  // Every store file of the site with its bytes, and the counter.
  std::string Snapshot() const {
    // Compared as one string before and after a request: a changed byte, a new or missing file and
    // a raised counter all show up as a difference.
    std::string all = "LastEntry " + std::to_string(LastEntry(site)) + "\n";
    for (int32_t folder : {1, 2, sales}) {
      for (const std::string& name : StoreFiles(site, folder)) {
        const std::string path = "diary/" + std::to_string(folder) + "/" + name;
        all += path + "=" + site.ReadFile(path) + "\n";
      }
    }
    for (const std::string& name : site.List("diary")) {
      // The diary folder also holds the site's templates, so only names that begin with entry_ are
      // taken.
      if (name.rfind("entry_", 0) == 0) all += name + "=" + site.ReadFile("diary/" + name) + "\n";
    }
    return all;
  }

  // The request that edits (to the given time) or deletes the stored entry id of the kind.
  FormPairs Change(int entryType, bool deleting, const When& old, int32_t id, const When& to) const {
    // The participants are the same as in Add, so a request differs from the stored entry only in
    // what the test passes in.
    const std::string users = "1,2", groups = std::to_string(sales);
    const char* kind = entryType == 1 ? "_Appointment" : "_Note";
    const std::string action = std::string(deleting ? "Delete" : "Edit") + kind;
    // Types 2 and 3 share the _Note actions and differ in the form they send. The timed note
    // builder takes no groups here, so With sets groupidlist afterwards.
    FormPairs request = entryType == 1   ? AppointmentRequest(action, to, 4, users, groups)
                     : entryType == 2 ? With(TimedNoteRequest(action, to, users), "groupidlist", groups)
                                      : DayNoteRequest(action, to, users, groups);
    // The old time and id say which entry the form was opened on. A test makes a form stale or
    // crafted by passing values here that no longer fit the store.
    return WithOld(request, old, 4, id, users, groups);
  }

  // Types are 1 for an appointment, 2 for a timed note and any other number for a day note, as in
  // Change.
  FormPairs Add(int entryType, const When& when) const {
    const std::string users = "1,2", groups = std::to_string(sales);
    return entryType == 1   ? AppointmentRequest("Add_Appointment", when, 4, users, groups)
           : entryType == 2 ? With(TimedNoteRequest("Add_Note", when, users), "groupidlist", groups)
                            : DayNoteRequest("Add_Note", when, users, groups);
  }
};

// Sends two changes built from the same old time and id. The first must succeed. The second must
// be answered with error007.htm and leave the store as the first left it.
TEST_F(WriterStale, ChangeFromAFormWhoseEntryIsGoneWritesNothing) {
  const std::string week = Location("/diary/1/week.htm");
  const std::string changed = Location("/diary/error007.htm");
  // For both flags, true sends a delete and false an edit.
  struct Case {
    const char* Name;
    bool FirstDeletes;
    bool SecondDeletes;
  };
  const Case cases[] = {
      {"the same edit twice (saved, Back, saved again)", false, false},
      {"two people edit from the same form", false, false},
      {"a delete after an edit", false, true},
      {"an edit after a delete brings nothing back", true, false},
      {"a delete after a delete", true, true},
  };
  for (int entryType : {1, 2, 3}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + ", entry type " + std::to_string(entryType));
      // Keeps the types on separate days: type 1 uses 7 March and moves to the 8th, type 2 the 9th
      // and 10th, type 3 the 11th and 12th.
      const When at{2024, 3, 5 + entryType * 2, 40};
      const When later{at.Year, at.Month, at.Day + 1, 48};
      ASSERT_EQ(Post(Add(entryType, at)), week);
      const int32_t id = LastEntry(site);
      ASSERT_EQ(Post(Change(entryType, c.FirstDeletes, at, id, later)), week);
      const std::string before = Snapshot();
      // Still names the old time and id, although the first change has moved or deleted that
      // entry.
      EXPECT_EQ(Post(Change(entryType, c.SecondDeletes, at, id, later)), changed);
      EXPECT_EQ(Snapshot(), before);
      // Tidy up what the first change left, so that the next case starts from the same place.
      if (!c.FirstDeletes) {
        // After an edit the entry stands at the later time, so that is now its old time. The id is
        // read afresh from the counter, which the refused second change must not have raised.
        ASSERT_EQ(Post(Change(entryType, true, later, LastEntry(site), later)), week);
      }
    }
  }
  EXPECT_TRUE(site.Exists("diary/error007.htm")) << "the page is part of the site";
}

// Three entries of different kinds are stored, then requests that name them wrongly must change
// nothing. The ids 1, 2 and 3 follow from the order of the three adds.
TEST_F(WriterStale, CraftedIdOrSlotLeavesTheOtherEntryWholeAndDeletable) {
  const std::string week = Location("/diary/1/week.htm");
  ASSERT_EQ(Post(Add(1, March5At10)), week);  // appointment 1
  ASSERT_EQ(Post(Add(2, March6At12)), week);  // timed note 2
  ASSERT_EQ(Post(Add(3, March6At12)), week);  // day note 3
  // Taken once for all cases, so damage done by one case also fails those after it.
  const std::string before = Snapshot();
  struct Case {
    const char* Name;
    int EntryType;
    When Old;
    int32_t Id;
  };
  // Each row is wrong in one point only: the kind, the quarter hour, the day or the id. In the
  // fourth, slot 44 is 11 o'clock, while appointment 1 starts at slot 40.
  const Case cases[] = {
      {"a note delete with the appointment's id", 2, March5At10, 1},
      {"a day note delete with the appointment's id", 3, March5At10, 1},
      {"an appointment delete with the note's id", 1, March6At12, 2},
      {"an appointment delete at a wrong slot", 1, {2024, 3, 5, 44}, 1},
      {"an appointment delete on a wrong day", 1, {2024, 3, 4, 40}, 1},
      {"a day note delete on a wrong day", 3, March5At10, 3},
      {"an edit of an id never given", 1, March5At10, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Post(Change(c.EntryType, true, c.Old, c.Id, c.Old)), Location("/diary/error007.htm"));
    EXPECT_EQ(Snapshot(), before);
  }
  // Each entry is still deleted by its own form, for every participant.
  ASSERT_EQ(Post(Change(1, true, March5At10, 1, March5At10)), week);
  ASSERT_EQ(Post(Change(2, true, March6At12, 2, March6At12)), week);
  ASSERT_EQ(Post(Change(3, true, March6At12, 3, March6At12)), week);
  for (int32_t folder : {1, 2, sales}) {
    for (const std::string& name : StoreFiles(site, folder)) {
      EXPECT_TRUE(name == "year2024.bin" || name == "day2024.bin") << folder << ": " << name;
    }
    // Finding no byte other than zero means the year file holds no mark for any of the deleted
    // entries.
    EXPECT_EQ(site.ReadFile("diary/" + std::to_string(folder) + "/year2024.bin").find_first_not_of('\0'),
              std::string::npos);
  }
  EXPECT_FALSE(site.Exists("diary/entry_1.data"));
  EXPECT_FALSE(site.Exists("diary/entry_2.data"));
  // Unlike the other two, the day note's file stays behind, emptied. ReadFile throws on a missing
  // file, so this line also checks that it exists.
  EXPECT_EQ(site.ReadFile("diary/entry_3.data"), "");
}

// A delete clears the copies at the slot it names, but a participant who holds another copy must
// not be dropped from the entry's list.
TEST_F(WriterStale, AParticipantWithACopyLeftStaysInTheParticipantsFile) {
  const std::string week = Location("/diary/1/week.htm");
  ASSERT_EQ(Post(AppointmentRequest("Add_Appointment", March5At10, 4, "1,2")), week);
  // User 2 also holds a copy of entry 1 at another place (as a restore might leave it).
  site.WriteFile("diary/2/2024_9999_1.appt", "elsewhere");
  ASSERT_EQ(Post(WithOld(AppointmentRequest("Delete_Appointment", March5At10, 4, "1,2"), March5At10, 4, 1, "1,2")),
            week);
  EXPECT_FALSE(site.Exists("diary/1/" + AppointmentName(March5At10, 1)));
  EXPECT_FALSE(site.Exists("diary/2/" + AppointmentName(March5At10, 1)));
  // User 2 still holds a copy of entry 1: the participants file keeps naming it.
  EXPECT_EQ(site.ReadFile("diary/entry_1.data"), EncodeIds({2}));
}

// Names each participant twice in the add, then repeats them in another pattern in the delete.
TEST_F(WriterStale, RepeatedParticipantsCountOnce) {
  const std::string week = Location("/diary/1/week.htm");
  const std::string group = std::to_string(sales);
  ASSERT_EQ(Post(AppointmentRequest("Add_Appointment", March5At10, 4, "1,2,1,2", group + "," + group)), week);
  // Seven ids were sent and three are stored, users first and then the group: 12 bytes.
  EXPECT_EQ(site.ReadFile("diary/entry_1.data"), EncodeIds({1, 2, sales}));
  for (int32_t folder : {1, 2, sales}) {
    EXPECT_EQ(site.ReadFile("diary/" + std::to_string(folder) + "/" + AppointmentName(March5At10, 1)), "Meeting");
    // The four bits for 10 o'clock on 5 March must be the same in each folder, although each was
    // named twice.
    EXPECT_EQ(Nibble(site.ReadFile("diary/" + std::to_string(folder) + "/year2024.bin"), SlotIndex(3, 5, 40)), 0xC);
  }
  // The old list reads 2,1,1 where the add had 1,2,1,2. Order and repeats must not matter, or the
  // participants file would outlive the entry.
  ASSERT_EQ(Post(WithOld(AppointmentRequest("Delete_Appointment", March5At10, 4, "1,1,2", group + "," + group),
                         March5At10, 4, 1, "2,1,1", group + "," + group)),
            week);
  EXPECT_FALSE(site.Exists("diary/entry_1.data"));
}

TEST_F(WriterStale, DatesTheCalendarLacksAreRefusedInActionsOnly) {
  struct Case {
    int Year, Month, Day;
    bool Exists;
  };
  // Covers the four months of 30 days and the leap year rule: 2024 and 2000 have a 29 February,
  // 2027 and 1900 do not, since 1900 divides by 100 but not by 400.
  const Case cases[] = {
      {2027, 2, 29, false}, {2024, 2, 30, false}, {2024, 2, 31, false}, {1900, 2, 29, false},
      {2024, 4, 31, false}, {2024, 6, 31, false}, {2024, 9, 31, false}, {2024, 11, 31, false},
      {2024, 2, 29, true},  {2000, 2, 29, true},  {2027, 2, 28, true},  {2024, 4, 30, true},
  };
  for (const Case& c : cases) {
    for (int entryType : {1, 2, 3}) {
      SCOPED_TRACE(std::to_string(c.Day) + "/" + std::to_string(c.Month) + "/" + std::to_string(c.Year) +
                   ", entry type " + std::to_string(entryType));
      const std::string before = Snapshot();
      const std::string answer = Post(Add(entryType, {c.Year, c.Month, c.Day, 60}));
      if (c.Exists) {
        EXPECT_EQ(answer, Location("/diary/1/week.htm"));
        EXPECT_NE(Snapshot(), before);
      } else {
        EXPECT_EQ(answer, Location("/diary/error004.htm"));
        EXPECT_EQ(Snapshot(), before);
      }
    }
    // A view of such a date is still shown.
    const std::string view = "view=Day&userid=1&year=" + std::to_string(c.Year) + "&month=" + Months[c.Month] +
                             "&day=" + std::to_string(c.Day) + "&useridlist=1&groupidlist=0";
    // The request has no action parameter, so the harness adds no form token to it, and even 31
    // February must lead to the day page.
    EXPECT_EQ(site.Get(view).Out, Location("/diary/1/day.htm")) << view;
  }
}

}  // namespace
