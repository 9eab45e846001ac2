// Loading appointments and timed notes of a shown day into slot lists, from real files.
#include "orvo/store/Loading.h"

#include <filesystem>

#include "store_Fixture.h"

namespace {

struct NodeView {
  int32_t Slot;
  int32_t Owner;
  int32_t EntryId;
  int16_t Kind;
  int32_t Duration;
  std::string Extension;  // "" or "day month year/slot/length"
  bool operator==(const NodeView&) const = default;
};

std::ostream& operator<<(std::ostream& out, const NodeView& n) {
  return out << "{slot " << n.Slot << " owner " << n.Owner << " id " << n.EntryId << " kind " << n.Kind << " dur "
             << n.Duration << " ext '" << n.Extension << "'}";
}

std::string ExtensionText(const std::optional<ExtendedAppointment>& e) {
  if (!e) return "";
  return DayText(e->StartDate) + " " + MonthText(e->StartDate) + " " + YearText(e->StartDate) + "/" +
         NumberText(e->StartSlot) + "/" + NumberText(e->Length);
}

std::vector<NodeView> Nodes(const SlotLists& lists) {
  std::vector<NodeView> nodes;
  for (int32_t j = 0; j < 96; ++j)
    for (const SlotEntry& a : lists[static_cast<size_t>(j)])
      nodes.push_back({j, a.Owner, a.EntryId.Value, static_cast<int16_t>(a.Kind), a.Duration, ExtensionText(a.Extension)});
  return nodes;
}

using NodeList = std::vector<NodeView>;

}  // namespace

class LoadingTest : public StoreWithPeopleTest {
 protected:
  NodeList Load(const Date& shown, const std::string& users, const std::string& groups = "0") {
    files = FileCache();
    SlotLists lists;
    ClearSlotLists(lists);
    LoadDayEntries(site, files, lists, shown, IdList(users), IdList(groups));
    return Nodes(lists);
  }
};

// From 23:00 for three hours: seen from both days with the same extension.
TEST_F(LoadingTest, RunOverMidnightSeenFromBothDays) {
  Appointment({7}, Date{1999, 3, 10}, 92, 12, 41, "Late");
  EXPECT_EQ(Load(Date{1999, 3, 10}, "7"), (NodeList{{92, 7, 41, 1, 4, "10 March 1999/92/12"}}));
  EXPECT_EQ(Load(Date{1999, 3, 11}, "7"), (NodeList{{0, 7, 41, 1, 8, "10 March 1999/92/12"}}));
  EXPECT_EQ(Load(Date{1999, 3, 12}, "7"), NodeList{});
  ExtendedAppointment extension{Date{1999, 3, 10}, 92, 12};
  EXPECT_EQ(ReadAppointmentText(site, files, 7, Date{1999, 3, 11}, 0, &extension, "41"), "Late");
  EXPECT_EQ(ReadAppointmentText(site, files, 7, Date{1999, 3, 10}, 92, nullptr, "41"), "Late");
  EXPECT_EQ(ReadAppointmentText(site, files, 7, Date{1999, 3, 11}, 0, nullptr, "41"), "");
}

// The skipped 29 February of 1999 is marked but neither counted nor shown.
TEST_F(LoadingTest, RunOverTheLeapDayOfAYearThatIsNotALeapYear) {
  Appointment({7}, Date{1999, 2, 28}, 92, 8, 41);
  const std::string year = Site.ReadFile("diary/7/year1999.bin");
  ASSERT_EQ(year.size(), static_cast<size_t>(YearFileSize));
  for (int32_t q = 2832; q < 2880; ++q) ASSERT_EQ(static_cast<uint8_t>(year[static_cast<size_t>(q)]), 0x44) << q;
  EXPECT_EQ(Load(Date{1999, 3, 1}, "7"), (NodeList{{0, 7, 41, 1, 4, "28 February 1999/92/8"}}));
  EXPECT_EQ(Load(Date{1999, 2, 28}, "7"), (NodeList{{92, 7, 41, 1, 4, "28 February 1999/92/8"}}));
}

TEST_F(LoadingTest, RunOverTheLeapDayOfALeapYear) {
  Appointment({7}, Date{2000, 2, 28}, 92, 8, 41);
  EXPECT_EQ(Load(Date{2000, 2, 29}, "7"), (NodeList{{0, 7, 41, 1, 4, "28 February 2000/92/8"}}));
  EXPECT_EQ(Load(Date{2000, 3, 1}, "7"), NodeList{});
}

TEST_F(LoadingTest, RunIntoTheNextYear) {
  Appointment({7}, Date{1999, 12, 31}, 92, 8, 41);
  ASSERT_TRUE(Site.Exists("diary/7/year2000.bin"));
  EXPECT_EQ(Load(Date{1999, 12, 31}, "7"), (NodeList{{92, 7, 41, 1, 4, "31 December 1999/92/8"}}));
  EXPECT_EQ(Load(Date{2000, 1, 1}, "7"), (NodeList{{0, 7, 41, 1, 4, "31 December 1999/92/8"}}));
}

// A run to the year's last slot with no year file after it; a walk back into a missing year.
TEST_F(LoadingTest, RunsAgainstMissingYearFiles) {
  Appointment({7}, Date{1998, 12, 31}, 92, 4, 41);
  ASSERT_FALSE(Site.Exists("diary/7/year1999.bin"));
  EXPECT_EQ(Load(Date{1998, 12, 31}, "7"), (NodeList{{92, 7, 41, 1, 4, "31 December 1998/92/4"}}));
  std::string orphan(YearFileSize, '\0');
  for (int32_t slot = 0; slot < 4; ++slot) SetSlotMark(orphan, PositionOfSlot(slot), SlotMark::Continuation);
  PutYear(12, 2001, orphan);
  EXPECT_EQ(Load(Date{2001, 1, 1}, "12"), NodeList{});
}

TEST_F(LoadingTest, ContinuationWithoutAStartBeforeIt) {
  // A free slot between an earlier appointment and the continuation: it belongs to no run.
  Appointment({7}, Date{1999, 3, 10}, 40, 4, 41);
  std::string year = YearBytes(7, 1999);
  const int32_t nextDay = SlotIndex(Date{1999, 3, 11}, 0);
  SetSlotMark(year, PositionOfSlot(nextDay), SlotMark::Continuation);
  PutYear(7, 1999, year);
  EXPECT_EQ(Load(Date{1999, 3, 11}, "7"), NodeList{});
}

TEST_F(LoadingTest, MarksWithoutUsableTextFiles) {
  const Date day = Date{1999, 3, 10};
  MarkRun(7, 1999, SlotIndex(day, 40), 4);  // start mark, no text file
  MarkRun(7, 1999, SlotIndex(day, 50), 4);
  PutText(7, "1999_" + NumberText(SlotIndex(day, 50)) + "_abc.appt");
  MarkNote(7, 1999, SlotIndex(day, 60));
  PutText(7, "1999_" + NumberText(SlotIndex(day, 60)) + "_x.note");
  EXPECT_EQ(Load(day, "7"), NodeList{});
}

// Notes of one slot come in name order, after the participant's appointment there.
TEST_F(LoadingTest, NotesAndAppointmentInOneSlot) {
  const Date day = Date{1999, 3, 10};
  TimedNote({7}, day, 40, 5, "five");
  TimedNote({7}, day, 40, 40);
  Appointment({7}, day, 40, 2, 41);
  EXPECT_EQ(static_cast<uint8_t>(YearBytes(7, 1999)[static_cast<size_t>(SlotIndex(day, 40) / 2)]), 0xD4);  // 1101b, then 0100b
  EXPECT_EQ(Load(day, "7"), (NodeList{{40, 7, 41, 1, 2, ""}, {40, 7, 40, 2, 0, ""}, {40, 7, 5, 2, 0, ""}}));
  EXPECT_EQ(ReadTimedNoteText(site, files, 7, day, 40, "5"), "five");
  EXPECT_EQ(ReadTimedNoteText(site, files, 7, day, 41, "5"), "");
}

// The run's walk into the next year must not change what the rest of the shown day reads.
TEST_F(LoadingTest, NoteAfterARunIntoTheNextYear) {
  const Date day = Date{1999, 12, 31};
  Appointment({7}, day, 92, 8, 41);
  TimedNote({7}, day, 94, 50);
  EXPECT_EQ(Load(day, "7"), (NodeList{{92, 7, 41, 1, 4, "31 December 1999/92/8"}, {94, 7, 50, 2, 0, ""}}));
}

TEST_F(LoadingTest, ParticipantsInListOrderWithMembership) {
  const Date day = Date{1999, 3, 10};
  Appointment({7, Sales}, day, 40, 4, 41);
  Appointment({12}, day, 40, 2, 42);
  Site.WriteMembership("7", {Sales, 0});
  // 7, then its member Sales, then 12 (no membership file), then the group Sales again.
  const NodeList nodes = Load(day, "7,12", NumberText(Sales));
  EXPECT_EQ(nodes, (NodeList{{40, 7, 41, 1, 4, ""},
                           {40, Sales, 41, 1, 4, ""},
                           {40, 12, 42, 1, 2, ""},
                           {40, Sales, 41, 1, 4, ""}}));
  // The entry table holds each entry once.
  SlotLists lists;
  LoadDayEntries(site, files, lists, day, IdList("7,12"), IdList(NumberText(Sales)));
  EntryTable table;
  for (const SlotEntry& a : lists[40]) {
    EntryRow candidate;
    candidate.Kind = a.Kind;
    candidate.EntryId = a.EntryId;
    AddEntry(site, files, table, candidate);
  }
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].Names, "Anna Berg / Sales");
  EXPECT_EQ(table[1].Names, "Per Alm");
}

TEST_F(LoadingTest, IdListWalkStopsAtTheFirstEmptyItem) {
  const Date day = Date{1999, 3, 10};
  Appointment({7}, day, 40, 4, 41);
  Appointment({12}, day, 44, 4, 42);
  EXPECT_EQ(Load(day, "7,,12").size(), 1u);
  EXPECT_EQ(Load(day, "x,0,12").size(), 1u);
  EXPECT_EQ(Load(day, "0", "").size(), 0u);
  EXPECT_EQ(Load(day, "", "12,7").size(), 2u);  // a group list loads whatever it names
}

TEST_F(LoadingTest, MembershipFileNamedByTheItemText) {
  const Date day = Date{1999, 3, 10};
  Appointment({12}, day, 44, 4, 42);
  Site.WriteMembership("$7", {12});
  EXPECT_EQ(Load(day, "7").size(), 0u);
  EXPECT_EQ(Load(day, "$7").size(), 1u);
}

TEST_F(LoadingTest, ParticipantWithoutYearFileHasNothing) {
  EXPECT_EQ(Load(Date{1999, 3, 10}, "7,12", NumberText(Sales)), NodeList{});
}

TEST_F(LoadingTest, FindAppointmentIdAndRunStart) {
  const Date day = Date{1999, 3, 10};
  Appointment({7}, day, 92, 12, 41);
  EXPECT_EQ(FindAppointmentId(site, files, 7, "1999", SlotIndex(day, 92)), 41);
  EXPECT_EQ(FindAppointmentId(site, files, 7, "1999", SlotIndex(day, 93)), std::nullopt);
  std::string buffer = YearBytes(7, 1999);
  Position position = PositionOfSlot(SlotIndex(Date{1999, 3, 11}, 5));
  ExtendedAppointment start{Date{1999, 3, 11}, 5, 0};
  ASSERT_TRUE(FindRunStart(site, files, 7, start, buffer, position));
  EXPECT_EQ(SlotOfPosition(position), SlotIndex(day, 92));
  EXPECT_EQ(start.StartDate, (Date{1999, 3, 10}));
  EXPECT_EQ(start.StartSlot, 92);
  std::optional<ExtendedAppointment> extension = start;
  EXPECT_EQ(CountRun(site, files, 7, Date{1999, 3, 11}, extension, buffer, 92, position), 8);
  EXPECT_EQ(extension->Length, 12);
}

TEST_F(LoadingTest, TextsAreReadWithLinesJoined) {
  const Date day = Date{1999, 3, 10};
  Appointment({7}, day, 40, 4, 41, "a\r\nb\nc");
  EXPECT_EQ(ReadAppointmentText(site, files, 7, day, 40, nullptr, "41"), "abc");
}

// Within a request every listing and year file comes from the one read of it: a week
// loaded again after the files went away behind the cache gives the same nodes.
TEST_F(LoadingTest, AWeekReadsEachFolderAndYearFileOnce) {
  const Date monday = Date{1999, 3, 8};
  Appointment({7}, Date{1999, 3, 10}, 92, 12, 41);
  TimedNote({12}, Date{1999, 3, 12}, 40, 42);
  auto week = [&] {
    NodeList all;
    Date day = monday;
    for (int d = 0; d < 7; ++d) {
      SlotLists lists;
      LoadDayEntries(site, files, lists, day, IdList("7,12"), IdList("0"));
      for (const NodeView& n : Nodes(lists)) all.push_back(n);
      StepForward(day, 1);
    }
    return all;
  };
  files = FileCache();
  const NodeList first = week();
  ASSERT_EQ(first.size(), 3u);
  std::filesystem::remove_all(Site.Diary + "7");
  std::filesystem::remove_all(Site.Diary + "12");
  EXPECT_EQ(week(), first);
}
