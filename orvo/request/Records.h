// The typed requests: one record per request kind (or group of kinds), made by its parser.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "orvo/calendar/Dates.h"
#include "orvo/store/EntryLists.h"

struct DayViewRequest {
  TextDate Date;
  TextDate PreviousDay;
  TextDate NextDay;
  std::string UserIdList;
  std::string GroupIdList;
  int32_t Refresh = 60;
  SlotLists Slots;
  DayItemList DayList;
  std::string ReloadQuery;  // the query the page's reload line repeats
};

struct WeekViewRequest {
  TextDate Cursor;  // the day the day-level placeholders render; see the week page
  TextDate PreviousWeek;
  TextDate NextWeek;
  TextDate FirstDay;  // Monday
  TextDate LastDay;   // Sunday
  std::string UserIdList;
  std::string GroupIdList;
  int32_t Refresh = 60;
  std::array<SlotLists, 7> Slots;  // Monday first
  std::array<DayItemList, 7> DayLists;
  std::string ReloadQuery;  // the query the page's reload line repeats
};

struct MonthViewRequest {
  TextDate Date;  // day always 1
  int32_t FirstWeekday = 1;
  int32_t EndCell = 1;
  std::string UserIdList;
  std::string GroupIdList;
};

struct SelectViewRequest {
  TextDate Date;
  std::string UserIdList;
  std::string GroupIdList;
  std::string ViewOld;
};

// The entry ids a clashing new appointment was stored as (timed notes, one a day).
struct NoteIds {
  int32_t First = 0;
  int32_t Last = -1;
  bool Empty() const { return Last < First; }
};

// Where the entry a change form shows stands, when the form proposes another place
// (a free time after a clashing change).
struct StoredPlace {
  TextDate Date;
  std::string Start;
  std::string Duration;
  std::string UserIdList;
  std::string GroupIdList;
};

struct AppointmentFormRequest {
  bool Editing = false;  // the form of a stored entry, not of a new one
  TextDate Date;
  TextNumber TimeSlot;  // "None" -> -1
  TextNumber Duration;  // "None" -> -1
  TextNumber EntryId;   // "None" -> -1
  std::string UserIdList;
  std::string UserIdListView;
  std::string GroupIdList;
  std::string GroupIdListView;
  std::string ViewOld;
  std::string EntryText;
  bool Filled = false;  // a new appointment proposed with its text and participants (a free time)
  std::string ClashNotes;  // on a new appointment's form: the notes a clashing add left, "first-last"
  std::optional<StoredPlace> Stored;  // on a change form proposing a free time
};

struct NoteFormRequest {
  bool Editing = false;  // the form of a stored entry, not of a new one
  TextDate Date;
  TextNumber TimeSlot;  // "None" -> -1: a day note
  TextNumber EntryId;
  std::string UserIdList;
  std::string UserIdListView;
  std::string GroupIdList;
  std::string GroupIdListView;
  std::string ViewOld;
  std::string EntryText;
};

struct DailyFormRequest {
  bool Editing = false;  // the form of a stored entry, not of a new one
  TextDate Date;
  TextNumber Duration;
  TextNumber EntryId;
  std::string UserIdList;
  std::string UserIdListView;
  std::string GroupIdList;
  std::string GroupIdListView;
  std::string ViewOld;
  std::string EntryText;  // never loaded
};

struct PreferencesViewRequest {
  std::string Users;
  std::string Groups;
  int32_t Refresh = 60;
};

// What an entry action does with its entry.
enum class EntryVerb { Add, Edit, Delete };

struct AppointmentChange {
  EntryVerb Verb = EntryVerb::Add;
  int32_t BaseId = 0;  // set by the action from LastEntry
  TextDate Date;
  TextDate OldDate;
  TextNumber Start;
  TextNumber StartOld;
  TextNumber Duration;
  TextNumber DurationOld;
  TextNumber EntryId;  // set by the action
  TextNumber EntryIdOld;
  std::string UserIdList;
  std::string UserIdListOld;
  std::string UserIdListView;
  std::string GroupIdList;
  std::string GroupIdListOld;
  std::string GroupIdListView;
  std::string ViewOld;
  std::string Entry;
  NoteIds ReplacedNotes;  // request: the notes a clashing add left, which this add replaces
  NoteIds StoredNotes;    // set by a clashing add: the notes it was stored as
};

struct GeneralNoteChange {
  EntryVerb Verb = EntryVerb::Add;
  int32_t BaseId = 0;
  TextDate Date;
  TextDate OldDate;
  TextNumber EntryId;
  TextNumber EntryIdOld;
  std::string UserIdList;
  std::string UserIdListOld;
  std::string UserIdListView;
  std::string GroupIdList;
  std::string GroupIdListOld;
  std::string GroupIdListView;
  std::string ViewOld;
  std::string Entry;
};

struct TimedNoteChange {
  EntryVerb Verb = EntryVerb::Add;
  int32_t BaseId = 0;
  TextDate Date;
  TextDate OldDate;
  TextNumber Start;
  TextNumber StartOld;
  TextNumber EntryId;
  TextNumber EntryIdOld;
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
struct DailyChange : AppointmentChange {};

struct PreferencesChange {
  std::string Users;
  std::string Groups;
  int32_t Refresh = -1;  // -1 when "refreshrate" is not an integer
};
