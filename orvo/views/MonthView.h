// What the month page shows: the 42 cells of its grid with their days, and for each day
// of the month its first entries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/IdList.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/calendar/Dates.h"
#include "orvo/store/EntryLists.h"

// Six week rows of seven days hold every month.
inline constexpr int32_t MonthGridCells = 42;
// A day cell lists this many entries, then how many more there are.
inline constexpr size_t EntriesPerCell = 3;

struct MonthCell {
  int32_t Day = 0;  // day of the month; 0 outside the month
  bool Today = false;
};

// What a day cell lists: its first entries in the order of the day page (day notes,
// then by time), and how many more the day holds.
struct CellEntries {
  EntryTable Shown;
  size_t More = 0;
  // By entry of Shown, whose it is, short (users by their first name, groups by their
  // name); empty when the month shows one diary.
  std::vector<std::string> Whose;
};

struct MonthModel {
  SentDate Date;              // day always 1; the year as the request wrote it
  int32_t FirstWeekday = 1;   // the cell of the first day
  int32_t EndCell = 1;        // the cell after the last day
  IdList UserIdList;          // the shown diaries
  IdList GroupIdList;
  std::array<MonthCell, MonthGridCells> Cells{};
};

MonthModel BuildMonth(const SentDate& date, int32_t firstWeekday, int32_t endCell, const IdList& userIdList,
                      const IdList& groupIdList, const Date& today);
// By day of the month - 1.
std::vector<CellEntries> LoadMonthEntries(const SiteConfig& site, FileCache& files, const MonthModel& month);
