// A small store of real files in a temporary site, and its configuration.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "support/Harness.h"
#include "orvo/calendar/Kinds.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/StoreLayout.h"
#include "orvo/calendar/Dates.h"

class StoreTest : public ::testing::Test {
 protected:
  AdminSite Site;
  SiteConfig site;
  FileCache files;

  void SetUp() override {
    site = ReadSiteConfig(Site.Ini);
    site.ScriptUrl = "/cgi-bin/orvo";
  }

  static int32_t SlotIndex(const Date& date, int32_t daySlot) {
    return *LayoutSlotIndex(date.Month, date.Day, daySlot);
  }

  std::string YearBytes(int32_t participant, int32_t year) {
    const std::string relative = "diary/" + NumberText(participant) + "/year" + NumberText(year) + ".bin";
    return Site.Exists(relative) ? Site.ReadFile(relative) : std::string(YearFileSize, '\0');
  }

  void PutYear(int32_t participant, int32_t year, const std::string& bytes) {
    Site.WriteFile("diary/" + NumberText(participant) + "/year" + NumberText(year) + ".bin", bytes);
  }

  // Marks a run the way the writer does: start mark, then continuation marks over
  // length counted slots, marking (without counting) day index 59 of a year that is not
  // a leap year, going on into the next year's file.
  void MarkRun(int32_t participant, int32_t year, int32_t slotIndex, int32_t length) {
    std::map<int32_t, std::string> years;
    years[year] = YearBytes(participant, year);
    Position position = PositionOfSlot(slotIndex);
    SetSlotMark(years[year], position, SlotMark::Start);
    int32_t counted = 1;
    while (counted < length) {
      StepPositionForward(position);
      if (position.Byte >= YearFileSize) {
        ++year;
        years[year] = YearBytes(participant, year);
        position = Position{0, 0};
      }
      SetSlotMark(years[year], position, SlotMark::Continuation);
      if (LeapYear(year) || !LeapDaySlot(position.Byte, position.Half)) ++counted;
    }
    for (const auto& [y, bytes] : years) PutYear(participant, y, bytes);
  }

  void MarkNote(int32_t participant, int32_t year, int32_t slotIndex) {
    std::string bytes = YearBytes(participant, year);
    SetSlotMark(bytes, PositionOfSlot(slotIndex), SlotMark::Note);
    PutYear(participant, year, bytes);
  }

  // A text file in a participant folder.
  void PutText(int32_t participant, const std::string& name, const std::string& text = "") {
    Site.WriteFile("diary/" + NumberText(participant) + "/" + name, text);
  }

  // An appointment: marks, its text file and its participants file.
  void Appointment(const std::vector<int32_t>& participants, const Date& date, int32_t daySlot, int32_t length,
                   int32_t entryId, const std::string& text = "") {
    const int32_t slot = SlotIndex(date, daySlot);
    for (int32_t p : participants) {
      MarkRun(p, date.Year, slot, length);
      PutText(p, AppointmentFileName(YearText(date), slot, NumberText(entryId)), text);
    }
    Site.WriteFile("diary/entry_" + NumberText(entryId) + ".data", EncodeIds(participants));
  }

  void TimedNote(const std::vector<int32_t>& participants, const Date& date, int32_t daySlot, int32_t entryId,
                 const std::string& text = "") {
    const int32_t slot = SlotIndex(date, daySlot);
    for (int32_t p : participants) {
      MarkNote(p, date.Year, slot);
      PutText(p, TimedNoteFileName(YearText(date), slot, NumberText(entryId)), text);
    }
    Site.WriteFile("diary/entry_" + NumberText(entryId) + ".data", EncodeIds(participants));
  }
};

// The people most store tests show: users 7 (Anna) and 12 (Per), and the group Sales.
class StoreWithPeopleTest : public StoreTest {
 protected:
  int32_t Sales = 0;
  void SetUp() override {
    StoreTest::SetUp();
    Site.AddUser(7, "Berg, Anna", "anna");
    Site.AddUser(12, "Alm, Per", "per");
    Sales = Site.AddGroup(1, "Sales");
  }
};
