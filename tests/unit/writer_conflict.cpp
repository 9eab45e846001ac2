// The appointment conflict check: which slots clash, where a clash is reported, the
// edited entry's own slots, membership files, and the year layout's edges.
#include "orvo/entries/ActionOutcomes.h"
#include "orvo/entries/ConflictCheck.h"
#include "orvo/entries/EntryChanges.h"
#include "orvo/store/StoreLayout.h"
#include "orvo/store/Writing.h"
#include "writer_fixture.h"

namespace {

using namespace writer_test;

class WriterConflict : public WriterTest {
 protected:
  // Stores an appointment for one participant through the writer.
  void Store(int32_t owner, const Date& date, int32_t start, int32_t duration, int32_t entryId) {
    auto& action = Appointment(RequestKind::AddAppointment, date, start, duration, std::to_string(owner));
    action.EntryId = Number(entryId);
    WriteAppointmentOf(owner);
  }

  // The check of a new appointment for user 1.
  std::optional<ExtendedAppointment> CheckNew(const Date& date, int32_t start, int32_t duration) {
    Appointment(RequestKind::AddAppointment, date, start, duration, "1");
    return CheckConflict(site, files, AppointmentRecord, 1);
  }

  static void ExpectClash(const std::optional<ExtendedAppointment>& clash, int year, int month, int day, int slot) {
    ASSERT_TRUE(clash.has_value());
    EXPECT_EQ(clash->StartDate, (Date{year, month, day}));
    EXPECT_EQ(clash->StartSlot, slot);
  }
};

TEST_F(WriterConflict, OverlapOfOneQuarterHourClashesAtOtherStart) {
  Store(1, Date{2024, 6, 3}, 40, 4, 5);  // 10:00 to 11:00
  struct Case {
    const char* Name;
    int32_t Start, Duration;
    bool Clash;
  };
  const Case cases[] = {
      {"ends where it begins", 36, 4, false},
      {"begins where it ends", 44, 4, false},
      {"last quarter before overlaps", 36, 5, true},
      {"overlaps its last quarter", 43, 4, true},
      {"inside it", 41, 1, true},
      {"covers it", 30, 30, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto clash = CheckNew(Date{2024, 6, 3}, c.Start, c.Duration);
    if (c.Clash) {
      ExpectClash(clash, 2024, 6, 3, 40);
    } else {
      EXPECT_FALSE(clash.has_value());
    }
  }
}

TEST_F(WriterConflict, NotesNeverClashAndZeroDurationIsFree) {
  WriteTimedNoteAt(1, Date{2024, 6, 3}, 40, "9", "note");
  EXPECT_FALSE(CheckNew(Date{2024, 6, 3}, 38, 8).has_value());
  Store(1, Date{2024, 6, 3}, 40, 4, 5);
  EXPECT_FALSE(CheckNew(Date{2024, 6, 3}, 40, 0).has_value());
}

TEST_F(WriterConflict, ClashOnLaterDayOfMultiDayAppointment) {
  Store(1, Date{2024, 1, 1}, 88, 120, 5);  // 1 January 22:00, 30 hours
  ExpectClash(CheckNew(Date{2024, 1, 2}, 48, 1), 2024, 1, 1, 88);
  // The scan begins before it and runs into its middle on the next day.
  ExpectClash(CheckNew(Date{2023, 12, 31}, 90, 100), 2024, 1, 1, 88);
}

TEST_F(WriterConflict, ScanPassesOverAbsentLeapDay) {
  Store(1, Date{1999, 3, 1}, 0, 4, 5);  // 1 March 1999 00:00
  // 28 February 23:00 for 4 slots ends at midnight: the 96 absent slots do not count.
  EXPECT_FALSE(CheckNew(Date{1999, 2, 28}, 92, 4).has_value());
  ExpectClash(CheckNew(Date{1999, 2, 28}, 92, 5), 1999, 3, 1, 0);
}

TEST_F(WriterConflict, RunOverAbsentLeapDayReportedAtItsStart) {
  Store(1, Date{1999, 2, 28}, 92, 8, 5);  // runs over day index 59 into 1 March
  ExpectClash(CheckNew(Date{1999, 3, 1}, 2, 1), 1999, 2, 28, 92);
  EXPECT_FALSE(CheckNew(Date{1999, 3, 1}, 4, 4).has_value());
}

TEST_F(WriterConflict, ScanGoesIntoNextYearFile) {
  Store(1, Date{2025, 1, 1}, 2, 4, 5);  // 1 January 2025, 00:30
  EXPECT_FALSE(CheckNew(Date{2024, 12, 31}, 92, 6).has_value());
  ExpectClash(CheckNew(Date{2024, 12, 31}, 92, 7), 2025, 1, 1, 2);
}

TEST_F(WriterConflict, CheckCreatesMissingYearFiles) {
  EXPECT_FALSE(CheckNew(Date{2024, 12, 31}, 92, 8).has_value());
  EXPECT_EQ(YearFile(1, 2024), EmptyYear());
  EXPECT_EQ(YearFile(1, 2025), EmptyYear());
  EXPECT_TRUE(Site.Exists(Folder(1) + "day2025.bin"));
}

TEST_F(WriterConflict, EditDiscountsOwnSlots) {
  Store(1, Date{2024, 6, 3}, 40, 4, 5);
  Store(1, Date{2024, 6, 3}, 44, 4, 6);  // a neighbour right after it
  auto edit = [this](int32_t start, int32_t duration) {
    auto& action = Appointment(RequestKind::EditAppointment, Date{2024, 6, 3}, start, duration, "1");
    action.StartOld = Number(40);
    action.DurationOld = Number(4);
    action.EntryIdOld = Number(5);
    return CheckConflict(site, files, AppointmentRecord, 1);
  };
  EXPECT_FALSE(edit(40, 4).has_value()) << "unmoved";
  EXPECT_FALSE(edit(38, 6).has_value()) << "moved within its own slots";
  ExpectClash(edit(40, 5), 2024, 6, 3, 44);
  // The discount is made in memory only.
  EXPECT_EQ(Nibble(YearFile(1, 2024), SlotIndex(6, 3, 40)), 0xC);
}

TEST_F(WriterConflict, EditDiscountNeedsTheEditedEntry) {
  Store(1, Date{2024, 6, 3}, 40, 4, 5);
  // An edit that names another entry id at the same start does not discount entry 5.
  auto& action = Appointment(RequestKind::EditAppointment, Date{2024, 6, 3}, 40, 4, "1");
  action.EntryIdOld = Number(77);
  ExpectClash(CheckConflict(site, files, AppointmentRecord, 1), 2024, 6, 3, 40);
  // Nor does it for a participant taken off the lists.
  auto& moved = Appointment(RequestKind::EditAppointment, Date{2024, 6, 3}, 40, 4, "1");
  moved.EntryIdOld = Number(5);
  moved.UserIdListOld = IdList("2");
  ExpectClash(CheckConflict(site, files, AppointmentRecord, 1), 2024, 6, 3, 40);
}

TEST_F(WriterConflict, EditOfRunOverNewYearDiscountsBothYears) {
  Store(1, Date{2024, 12, 31}, 92, 12, 5);  // into 1 January 2025 to 02:00
  auto& action = Appointment(RequestKind::EditAppointment, Date{2025, 1, 1}, 0, 8, "1");
  action.OldDate = Sent(Date{2024, 12, 31});
  action.StartOld = Number(92);
  action.EntryIdOld = Number(5);
  EXPECT_FALSE(CheckConflict(site, files, AppointmentRecord, 1).has_value());
}

TEST_F(WriterConflict, MembershipIdBlocks) {
  Store(2, Date{2024, 6, 3}, 40, 4, 5);
  Site.WriteMembership("1", {2});
  Appointment(RequestKind::AddAppointment, Date{2024, 6, 3}, 42, 2, "1");
  const CheckList list = BuildCheckList(site, files, AppointmentRecord);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Id, 1);
  EXPECT_TRUE(list[0].Free);
  EXPECT_EQ(list[1].Id, 2);
  EXPECT_FALSE(list[1].Free);
  ExpectClash(list[1].Clash, 2024, 6, 3, 40);
  EXPECT_FALSE(AllFree(list));
}

TEST_F(WriterConflict, CheckListOrderAndRepeats) {
  const int32_t sales = Site.AddGroup(1, "Sales");
  const int32_t staff = Site.AddGroup(2, "Staff");
  Store(sales, Date{2024, 6, 3}, 40, 4, 5);
  // Both users' membership files name the sales group: it is examined once.
  Site.WriteMembership("1", {sales});
  Site.WriteMembership("3", {sales, 0});
  Site.WriteMembership(std::to_string(staff), {4});
  Appointment(RequestKind::AddAppointment, Date{2024, 6, 3}, 40, 2, "1,3,1,0,x,,2",
              std::to_string(sales) + "," + std::to_string(staff));
  const CheckList list = BuildCheckList(site, files, AppointmentRecord);
  std::vector<int32_t> ids;
  for (const CheckEntry& entry : list) ids.push_back(entry.Id);
  // The walk stops at the empty item; "0" and "x" name nobody; user 1 is examined twice.
  EXPECT_EQ(ids, (std::vector<int32_t>{1, sales, 3, 1, staff, 4}));
  EXPECT_FALSE(list[1].Free);
  EXPECT_TRUE(list[0].Free && list[2].Free && list[3].Free && list[4].Free && list[5].Free);
}

TEST_F(WriterConflict, AllFreeOfEmptyList) { EXPECT_TRUE(AllFree({})); }

// The conflict page's model is complete before any page is made: who is in the way, with
// the clashing appointment's length and text, and the free times for everyone.
TEST_F(WriterConflict, DecidedConflictCarriesClashesAndFreeTimes) {
  Store(2, Date{2024, 6, 3}, 40, 6, 5);  // Monday 10:00 to 11:30
  auto& action = Appointment(RequestKind::AddAppointment, Date{2024, 6, 3}, 40, 4, "1,2");
  const ConflictModel model = DecideConflict(site, files, action, BuildCheckList(site, files, action));
  ASSERT_EQ(model.Clashes.size(), 1u);
  const ClashReport& clash = model.Clashes[0];
  EXPECT_EQ(clash.Id, 2);
  EXPECT_EQ(clash.Name, "2 User");
  ASSERT_TRUE(clash.Appointment);
  EXPECT_FALSE(clash.Away);
  EXPECT_TRUE(clash.Appointment->Found);
  EXPECT_EQ(clash.Appointment->StartDate, (Date{2024, 6, 3}));
  EXPECT_EQ(clash.Appointment->StartSlot, 40);
  EXPECT_EQ(clash.Appointment->Length, 6);
  EXPECT_EQ(clash.Appointment->Text, "Meeting");
  // The same day from 11:30 on, an hour apart, then the first free start of the next working days.
  ASSERT_GE(model.FreeTimes.size(), 4u);
  EXPECT_EQ(model.FreeTimes[0].Date, (Date{2024, 6, 3}));
  EXPECT_EQ(model.FreeTimes[0].Slot, 46);
  EXPECT_EQ(model.FreeTimes[1].Slot, 50);
  EXPECT_EQ(model.FreeTimes[3].Date, (Date{2024, 6, 4}));
  EXPECT_EQ(model.FreeTimes[3].Slot, 32);
}

// Who an edit takes off an entry, with the names the page shows; nobody for an add or an
// edit that keeps everyone.
TEST_F(WriterConflict, RemovedByAnEditNamesUsersThenGroups) {
  const int32_t sales = Site.AddGroup(1, "Sales");
  struct Case {
    RequestKind Kind;
    std::string OldUsers, Users, OldGroups, Groups;
    std::optional<std::string> RemovedUsers, RemovedGroups;
    std::vector<std::string> Names;
  };
  const std::string group = std::to_string(sales);
  const Case cases[] = {
      {RequestKind::EditAppointment, "1,2,3", "2", group, group, "1,3", "", {"1 User", "3 User"}},
      {RequestKind::EditAppointment, "1", "1", group, "0", "", group, {"Sales"}},
      {RequestKind::EditAppointment, "1,,2", "1", "", "", std::nullopt, std::nullopt, {}},
      {RequestKind::EditAppointment, "2", "1,,2", "", "", std::nullopt, std::nullopt, {}},
      {RequestKind::AddAppointment, "1,2", "1", "", "", std::nullopt, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.OldUsers + " -> " + c.Users);
    auto& action = Appointment(c.Kind, Date{2024, 6, 3}, 40, 4, c.Users, c.Groups);
    action.UserIdListOld = IdList(c.OldUsers);
    action.GroupIdListOld = IdList(c.OldGroups);
    const auto removed = RemovedBy(site, files, action);
    EXPECT_EQ(removed.has_value(), c.RemovedUsers.has_value());
    EXPECT_EQ(RemovedParticipants(action), c.RemovedUsers.has_value());
    if (!removed || !c.RemovedUsers) continue;
    EXPECT_EQ(removed->Users.Text(), *c.RemovedUsers);
    EXPECT_EQ(removed->Groups.Text(), *c.RemovedGroups);
    EXPECT_EQ(removed->Names, c.Names);
  }
}

}  // namespace
