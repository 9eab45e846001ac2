// The request records: one per request kind, created by its parser, released by
// CleanUpRequest (or, for the return views, by the page that shows them).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "orvo/views/DatUtils.h"
#include "orvo/views/EntryLists.h"

struct tDayViewData {
  tDate Date;
  tDate PreviousDay;
  tDate NextDay;
  std::string UserIdList;
  std::string GroupIdList;
  int32_t Refresh = 60;
  tSlotLists Slots;
  tDayList DayList;
};

struct tWeekViewData {
  tDate Cursor;  // the day the day-level placeholders render; see the week page
  tDate PreviousWeek;
  tDate NextWeek;
  tDate FirstDay;  // Monday
  tDate LastDay;   // Sunday
  std::string UserIdList;
  std::string GroupIdList;
  int32_t Refresh = 60;
  std::array<tSlotLists, 7> Slots;  // Monday first
  std::array<tDayList, 7> DayLists;
};

struct tMonthViewData {
  tDate Date;  // day always 1
  int32_t FirstWeekday = 1;
  int32_t EndCell = 1;
  std::string UserIdList;
  std::string GroupIdList;
};

struct tSelectViewData {
  tDate Date;
  std::string UserIdList;
  std::string GroupIdList;
  std::string ViewOld;
};

// The entry ids a clashing new appointment was stored as (timed notes, one a day).
struct tNoteIds {
  int32_t First = 0;
  int32_t Last = -1;
  bool Empty() const { return Last < First; }
};

// Where the entry a change form shows stands, when the form proposes another place
// (a free time after a clashing change).
struct tStoredPlace {
  tDate Date;
  std::string Start;
  std::string Duration;
  std::string UserIdList;
  std::string GroupIdList;
};

struct tAppointmentViewData {
  tDate Date;
  tLongintString TimeSlot;  // "None" -> -1
  tLongintString Duration;  // "None" -> -1
  tLongintString EntryId;   // "None" -> -1
  std::string UserIdList;
  std::string UserIdListView;
  std::string GroupIdList;
  std::string GroupIdListView;
  std::string ViewOld;
  std::string EntryText;
  bool Filled = false;  // a new appointment proposed with its text and participants (a free time)
  std::string ClashNotes;  // on a new appointment's form: the notes a clashing add left, "first-last"
  std::optional<tStoredPlace> Stored;  // on a change form proposing a free time
};

struct tNoteViewData {
  tDate Date;
  tLongintString TimeSlot;  // "None" -> -1: a day note
  tLongintString EntryId;
  std::string UserIdList;
  std::string UserIdListView;
  std::string GroupIdList;
  std::string GroupIdListView;
  std::string ViewOld;
  std::string EntryText;
};

struct tDailyViewData {
  tDate Date;
  tLongintString Duration;
  tLongintString EntryId;
  std::string UserIdList;
  std::string UserIdListView;
  std::string GroupIdList;
  std::string GroupIdListView;
  std::string ViewOld;
  std::string EntryText;  // never loaded
};

struct tPreferencesViewData {
  std::string Users;
  std::string Groups;
  int32_t Refresh = 60;
};

struct tAppointmentActionData {
  int32_t BaseId = 0;  // set by the action from LastEntry
  tDate Date;
  tDate OldDate;
  tLongintString Start;
  tLongintString StartOld;
  tLongintString Duration;
  tLongintString DurationOld;
  tLongintString EntryId;  // set by the action
  tLongintString EntryIdOld;
  std::string UserIdList;
  std::string UserIdListOld;
  std::string UserIdListView;
  std::string GroupIdList;
  std::string GroupIdListOld;
  std::string GroupIdListView;
  std::string ViewOld;
  std::string Entry;
  tNoteIds ReplacedNotes;  // request: the notes a clashing add left, which this add replaces
  tNoteIds StoredNotes;    // set by a clashing add: the notes it was stored as
};

struct tGeneralNoteActionData {
  int32_t BaseId = 0;
  tDate Date;
  tDate OldDate;
  tLongintString EntryId;
  tLongintString EntryIdOld;
  std::string UserIdList;
  std::string UserIdListOld;
  std::string UserIdListView;
  std::string GroupIdList;
  std::string GroupIdListOld;
  std::string GroupIdListView;
  std::string ViewOld;
  std::string Entry;
};

struct tTimedNoteActionData {
  int32_t BaseId = 0;
  tDate Date;
  tDate OldDate;
  tLongintString Start;
  tLongintString StartOld;
  tLongintString EntryId;
  tLongintString EntryIdOld;
  std::string UserIdList;
  std::string UserIdListOld;
  std::string UserIdListView;
  std::string GroupIdList;
  std::string GroupIdListOld;
  std::string GroupIdListView;
  std::string ViewOld;
  std::string Entry;
};

// The same fields as the appointment action, filled differently (see its parser).
struct tDailyActionData : tAppointmentActionData {};

struct tPreferencesActionData {
  std::string Users;
  std::string Groups;
  int32_t Refresh = -1;  // -1 when "refreshrate" is not an integer
};
