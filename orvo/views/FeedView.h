// The diary as an iCalendar file for calendar clients: the entries of the shown
// diaries over a range of days, or one entry.
#pragma once

#include <cstdint>
#include <string>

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

// The file name in the user's folder.
inline constexpr const char* FeedFileName = "feed.ics";
inline constexpr const char* SingleEntryFileName = "appointment.ics";

// The calendar text (today is the first day of the range before days back).
std::string BuildFeed(const SiteConfig& site, const FeedQuery& feed, int32_t todayYear, int32_t todayMonth,
                      int32_t todayDay);
// Writes the file into the user's folder and answers with its address.
void WriteFeed(const SiteConfig& site, const FeedQuery& feed);
