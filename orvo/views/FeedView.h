// What the calendar file for calendar clients holds: the entries of the shown diaries
// over a range of days, or one entry, with their times, texts and participants
// (pages/FeedPage.h writes the file).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"

inline constexpr int32_t FeedDaysBackDefault = 31;
inline constexpr int32_t FeedDaysAheadDefault = 366;
// Back and ahead together: three years.
inline constexpr int32_t FeedMaxDays = 3 * 365 + 1;

struct FeedQuery {
  std::string UserIdList;
  std::string GroupIdList;
  int32_t DaysBack = FeedDaysBackDefault;
  int32_t DaysAhead = FeedDaysAheadDefault;
  int32_t EntryId = -1;  // one entry, wherever it lies; -1 for the range
};

// A time as quarter hours since 1 January 1970 00:00 of the site's wall clock.
using Quarter = int64_t;

// A wall-clock time in the site's zone.
struct LocalTime {
  int32_t Year = 0, Month = 1, Day = 1, Hour = 0, Minute = 0;
};

LocalTime LocalTimeOf(Quarter quarter);

// Away and AllDay are spans of whole days.
enum class FeedKind { Appointment, TimedNote, DayNote, Away, AllDay };

struct FeedItem {
  FeedKind Kind = FeedKind::Appointment;
  int32_t EntryId = 0;
  Quarter Start = 0;
  Quarter End = 0;           // appointments: the quarter after the last; whole days: the next midnight
  std::string Text;          // as stored, lines joined by LF
  std::string Participants;  // shown names joined by ", "
};

struct FeedModel {
  std::vector<FeedItem> Items;  // by start
  Quarter First = 0;            // the times the file's zone must describe
  Quarter Last = 0;
  std::string ShownNames;       // the shown diaries' names joined by ", "
};

// Today is the first day of the range before days back.
FeedModel LoadFeed(const SiteConfig& site, FileCache& files, const FeedQuery& feed, int32_t todayYear,
                   int32_t todayMonth, int32_t todayDay);
