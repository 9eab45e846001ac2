// What the day and week pages show of a day, loaded from the store before any page is
// filled: the day notes and the entries of each quarter hour, with participants and texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/IdList.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/calendar/Dates.h"
#include "orvo/store/EntryLists.h"
#include "orvo/store/Spans.h"

// The distinct entries that begin in one quarter hour of a day.
struct TimedEntries {
  int32_t Slot = 0;
  EntryTable Entries;
};

struct DayModel {
  ::Date Date;
  EntryTable DayNotes;              // in the order of the reminders block
  EntryTable Spans;                 // the spans that cover the day (SpanEntries)
  std::vector<TimedEntries> Times;  // the quarter hours that hold entries, earliest first
};

// Monday first.
struct WeekModel {
  std::array<DayModel, 7> Days;
};

// The distinct entries of one quarter hour of a shown day, with their participants and
// texts, in the order of the time list.
EntryTable SlotEntries(const SiteConfig& site, FileCache& files, const SlotList& list, const Date& shown, int32_t slot);
// Appends to paths the text and participants files that loading the day reads: of every
// day note, and of each quarter hour's distinct entries, the quarter hours taken in
// order while fewer than groupsWhile entries are taken (the month's cells stop early).
void AddShownFiles(const SiteConfig& site, const Date& date, const SlotLists& slots, const DayItemList& dayNotes,
                   std::vector<std::string>& paths, size_t groupsWhile = SIZE_MAX);
// Day index 0..6 of the week that begins on firstDay (7: the Monday after).
Date WeekDay(const Date& firstDay, int index);
// count days from firstDay on of the two lists' diaries: each day's entries, day notes
// and the spans that cover it, with participants and texts (read in one batch).
std::vector<DayModel> LoadDays(const SiteConfig& site, FileCache& files, const Date& firstDay, int count,
                               const IdList& userIdList, const IdList& groupIdList);
// The week from firstDay (a Monday) on, loaded as LoadDays loads its seven days.
WeekModel LoadWeek(const SiteConfig& site, FileCache& files, const Date& firstDay, const IdList& userIdList,
                   const IdList& groupIdList);
