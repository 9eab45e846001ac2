// The view and form requests: what a view or a form page is asked to show, made by its parser.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/IdList.h"
#include "orvo/calendar/Dates.h"

// The list fields that entry forms, entry actions and the delete query share: the
// record types differ, the field names are the same.
template <typename Target, typename Source>
void CopyFormLists(Target& target, const Source& source) {
  target.UserIdList = source.UserIdList;
  target.UserIdListView = source.UserIdListView;
  target.GroupIdList = source.GroupIdList;
  target.GroupIdListView = source.GroupIdListView;
  target.ViewOld = source.ViewOld;
}

// The form lists plus the lists the entry had before an edit.
template <typename Target, typename Source>
void CopyActionLists(Target& target, const Source& source) {
  CopyFormLists(target, source);
  target.UserIdListOld = source.UserIdListOld;
  target.GroupIdListOld = source.GroupIdListOld;
}

// The diaries a calendar view request names. A list given in the request is kept as it
// is, even empty; an absent one is the preference file's, read in the load step.
struct RequestedLists {
  std::optional<IdList> Users;
  std::optional<IdList> Groups;
  std::optional<bool> Members;  // "groupshow": whether groups bring their members
};

struct DayViewRequest {
  SentDate Date;
  RequestedLists Lists;
  std::string ReloadQuery;  // the query the page's reload line repeats
};

struct WeekViewRequest {
  SentDate Date;  // the date the request named
  RequestedLists Lists;
  std::string ReloadQuery;  // the query the page's reload line repeats
};

struct MonthViewRequest {
  SentDate Date;  // day always 1
  int32_t FirstWeekday = 1;
  int32_t EndCell = 1;
  RequestedLists Lists;
};

struct SelectViewRequest {
  SentDate Date;
  IdList UserIdList;
  IdList GroupIdList;
  std::string ViewOld;
};

// Where the entry a change form shows stands, when the form proposes another place
// (a free time after a clashing change).
struct StoredPlace {
  SentDate Date;
  std::string Start;
  std::string Duration;
  IdList UserIdList;
  IdList GroupIdList;
};

struct AppointmentFormRequest {
  bool Editing = false;  // the form of a stored entry, not of a new one
  SentDate Date;
  TextNumber TimeSlot;  // "None" -> -1
  TextNumber Duration;  // "None" -> -1
  TextNumber EntryId;   // "None" -> -1
  IdList UserIdList;
  IdList UserIdListView;
  IdList GroupIdList;
  IdList GroupIdListView;
  std::string ViewOld;
  std::string EntryText;
  bool Filled = false;  // a new appointment proposed with its text and participants (a free time)
  std::string ClashNotes;  // on a new appointment's form: the notes a clashing add left, "first-last"
  std::optional<StoredPlace> Stored;  // on a change form proposing a free time
};

struct NoteFormRequest {
  bool Editing = false;  // the form of a stored entry, not of a new one
  SentDate Date;
  TextNumber TimeSlot;  // "None" -> -1: a day note
  TextNumber EntryId;
  IdList UserIdList;
  IdList UserIdListView;
  IdList GroupIdList;
  IdList GroupIdListView;
  std::string ViewOld;
  std::string EntryText;
};

struct DailyFormRequest {
  bool Editing = false;  // the form of a stored entry, not of a new one
  SentDate Date;
  TextNumber Duration;
  TextNumber EntryId;
  IdList UserIdList;
  IdList UserIdListView;
  IdList GroupIdList;
  IdList GroupIdListView;
  std::string ViewOld;
  std::string EntryText;  // of a stored span
  bool Away = true;       // the stored span's kind; a new one is away
};

// The preferences page asks for nothing but the page: what it shows is loaded.
struct PreferencesViewRequest {};

// What the preference file chose, as the preferences page shows it.
struct PreferencesChoice {
  IdList Users;
  IdList Groups;
  int32_t Refresh = 60;
  bool Members = false;  // groups shown with their members
};

// The subscribe page: the diaries the user was viewing, offered as one choice for a new
// secret address (empty lists: none named).
struct SubscribeRequest {
  IdList UserIdList;
  IdList GroupIdList;
};
