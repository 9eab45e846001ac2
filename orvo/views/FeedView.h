// What the calendar file for calendar clients holds: the entries of the shown diaries
// over a range of days, or one entry, with their times, texts and participants
// (pages/FeedPage.h writes the file).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/IdList.h"
#include "orvo/store/EntryHistory.h"
#include "orvo/calendar/Repeats.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/views/ViewRequests.h"

inline constexpr int32_t FeedDaysBackDefault = 31;
inline constexpr int32_t FeedDaysAheadDefault = 366;
// Back and ahead together: three years.
inline constexpr int32_t FeedMaxDays = 3 * 365 + 1;

struct FeedQuery {
  IdList UserIdList;
  IdList GroupIdList;
  int32_t DaysBack = FeedDaysBackDefault;
  int32_t DaysAhead = FeedDaysAheadDefault;
  int32_t EntryId = -1;  // one entry, wherever it lies; -1 for the range
};

// A feed request as parsed: its query without the diaries it leaves out, which are the
// preference file's (read in the load step).
struct FeedRequest {
  FeedQuery Query;
  RequestedLists Lists;  // never with members: the feed shows a group's own entries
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

struct FeedPerson {
  int32_t Id = 0;     // a user (> 0) or a group
  std::string Name;   // as shown
};

struct FeedItem {
  FeedKind Kind = FeedKind::Appointment;
  int32_t EntryId = 0;
  EntryHistory History;      // the id it was first added as, and its edits
  int64_t Modified = 0;      // when this version was stored (seconds since 1970, UTC)
  Quarter Start = 0;
  Quarter End = 0;           // appointments: the quarter after the last; timed notes: the next quarter;
                             // day notes and whole-day spans: the next midnight
  std::string Text;          // as typed, lines separated by LF
  std::vector<FeedPerson> Participants;
};

// A stored text as it was typed, from its file's lines: the store marks each typed line
// break with "<BR>" (followed by the line end the form sent); other tools may have left
// bare line ends. Each becomes one LF.
std::string TextAsTyped(const std::vector<std::string>& storedLines);

// A series as one repeating event: its rule from the first rule date, the rule dates that
// lost their occurrence, and the occurrences moved off the rule (with their rule date's start).
struct FeedSeries {
  int32_t Id = 0;
  RepeatRule Rule;
  Quarter Start = 0;      // the first rule date's
  Quarter End = 0;
  Quarter LastStart = 0;  // the last rule date's
  std::vector<Quarter> Excluded;
  FeedItem Master;  // text, participants and history of its occurrences that follow the rule
  std::vector<std::pair<Quarter, FeedItem>> Moved;
};

struct FeedModel {
  std::vector<FeedItem> Items;  // by start; occurrences of the series below are not among them
  std::vector<FeedSeries> Series;
  Quarter First = 0;            // the times the file's zone must describe
  Quarter Last = 0;
  std::string ShownNames;       // the shown diaries' names joined by ", "
  std::vector<std::string> Folders;  // the shown diaries' folders, whose changes change the feed
};

// Today is the first day of the range before days back.
FeedModel LoadFeed(const SiteConfig& site, FileCache& files, const FeedQuery& feed, int32_t todayYear,
                   int32_t todayMonth, int32_t todayDay);
