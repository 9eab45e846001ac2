// The files a day's loading will read, gathered beforehand so they can be read in one
// batch: exactly those texts and participants files, no fewer (a text read ahead for
// the wrong entry would be read again) and, for a month cell, no more than it shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvo/store/EntryLists.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/views/DayView.h"

namespace {

class ShownFilesTest : public ::testing::Test {
 protected:
  SiteConfig site;
  SlotLists slots;
  DayItemList notes;
  const Date day{2026, 3, 4};  // day index 63: slot index 63 * 96 + daySlot

  void SetUp() override {
    site.DiaryPath = "/d/";
    ClearSlotLists(slots);
  }

  void Note(int32_t owner, int32_t entryId) {
    DayItem item;
    item.Owner = owner;
    item.Kind = DayItemKind::DayNote;
    item.EntryId.Value = entryId;
    item.EntryId.Text = std::to_string(entryId);
    notes.push_back(item);
  }

  std::vector<std::string> Files(size_t groupsWhile = SIZE_MAX) {
    std::vector<std::string> paths;
    AddShownFiles(site, day, slots, notes, paths, groupsWhile);
    return paths;
  }
};

TEST_F(ShownFilesTest, FirstCopyOfEachEntryInAQuarterHourAndEveryDayNote) {
  Note(3, 70);
  DayItem flags;
  flags.Owner = 3;
  flags.Kind = DayItemKind::DayFlags;
  notes.push_back(flags);
  AddSlotNode(slots, 40, 3, 41, 4, nullptr, EntryKind::Appointment);
  AddSlotNode(slots, 40, 5, 41, 4, nullptr, EntryKind::Appointment);  // the same entry in another diary
  AddSlotNode(slots, 40, 5, 42, 0, nullptr, EntryKind::TimedNote);
  // Running over from the day before: its text is named by its start.
  const ExtendedAppointment started{Date{2026, 3, 3}, 92, 12};
  AddSlotNode(slots, 0, 3, 43, 8, &started, EntryKind::Appointment);
  EXPECT_EQ(Files(), (std::vector<std::string>{
                         "/d/3/2026_day_63_70.note", "/d/entry_70.data",
                         "/d/3/2026_6044_43.appt", "/d/entry_43.data",  // 3 March: 62 * 96 + 92
                         "/d/3/2026_6088_41.appt", "/d/entry_41.data",
                         "/d/5/2026_6088_42.note", "/d/entry_42.data",
                     }));
}

TEST_F(ShownFilesTest, AMonthCellStopsTakingQuarterHoursOnceItIsFull) {
  Note(3, 70);
  AddSlotNode(slots, 10, 3, 41, 1, nullptr, EntryKind::Appointment);
  AddSlotNode(slots, 20, 3, 42, 1, nullptr, EntryKind::Appointment);
  AddSlotNode(slots, 20, 3, 43, 1, nullptr, EntryKind::Appointment);  // the cell now holds four
  AddSlotNode(slots, 30, 3, 44, 1, nullptr, EntryKind::Appointment);
  const std::vector<std::string> paths = Files(3);
  EXPECT_EQ(paths.size(), 8u);
  EXPECT_EQ(paths.back(), "/d/entry_43.data");
  EXPECT_EQ(Files().size(), 10u);
}

}  // namespace
