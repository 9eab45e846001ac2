// The entry changes: what an entry action is asked to add, change or delete, made by its parser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/IdList.h"
#include "orvo/calendar/Dates.h"
#include "orvo/calendar/Kinds.h"
#include "orvo/calendar/Repeats.h"

// The entry ids a clashing new appointment was stored as (timed notes, one a day).
struct NoteIds {
  int32_t First = 0;
  int32_t Last = -1;
  bool Empty() const { return Last < First; }
};

// Which occurrences of a series a change or delete is for.
enum class SeriesScope { This, Following, All };

// A stored appointment that a change replaces besides the one its form names.
struct ReplacedPlace {
  ::Date Day;
  int32_t Slot = 0;
  int32_t EntryId = 0;
};

// What an entry action does with its entry.
enum class EntryVerb { Add, Edit, Delete };

// The verb of an entry action's request kind.
constexpr EntryVerb VerbOf(RequestKind kind) {
  if (IsAddKind(kind)) return EntryVerb::Add;
  if (IsDeleteKind(kind)) return EntryVerb::Delete;
  return EntryVerb::Edit;
}

// The lists every entry action names, parsed once: the participants, the participants
// the entry had before an edit, and the diaries of the view it returns to.
struct ActionIdLists {
  IdList UserIdList;
  IdList UserIdListOld;
  IdList UserIdListView;
  IdList GroupIdList;
  IdList GroupIdListOld;
  IdList GroupIdListView;
};

struct AppointmentChange : ActionIdLists {
  RequestKind Kind = RequestKind::AddAppointment;  // what was asked, as the request named it
  EntryVerb Verb() const { return VerbOf(Kind); }
  int32_t BaseId = 0;  // set by the action from LastEntry
  SentDate Date;
  SentDate OldDate;
  TextNumber Start;
  TextNumber StartOld;
  TextNumber Duration;
  TextNumber DurationOld;
  TextNumber EntryId;  // set by the action
  TextNumber EntryIdOld;
  std::string ViewOld;
  std::string Entry;
  NoteIds ReplacedNotes;  // request: the notes a clashing add left, which this add replaces
  NoteIds StoredNotes;    // set by a clashing add: the notes it was stored as
  std::optional<RepeatRule> Repeat;  // an add that repeats: a series
  std::vector<::Date> LeaveOut;      // dates of the series not to store (they clashed)
  SeriesScope Scope = SeriesScope::This;  // an edit or delete of an occurrence
  int32_t SeriesId = 0;                   // the series its form showed; 0 for none
  std::vector<ReplacedPlace> AlsoReplaced;  // set by a series change: the occurrences it replaces
};

struct GeneralNoteChange : ActionIdLists {
  RequestKind Kind = RequestKind::AddGeneralNote;
  EntryVerb Verb() const { return VerbOf(Kind); }
  int32_t BaseId = 0;
  SentDate Date;
  SentDate OldDate;
  TextNumber EntryId;
  TextNumber EntryIdOld;
  std::string ViewOld;
  std::string Entry;
};

struct TimedNoteChange : ActionIdLists {
  RequestKind Kind = RequestKind::AddTimedNote;
  EntryVerb Verb() const { return VerbOf(Kind); }
  int32_t BaseId = 0;
  SentDate Date;
  SentDate OldDate;
  TextNumber Start;
  TextNumber StartOld;
  TextNumber EntryId;
  TextNumber EntryIdOld;
  std::string ViewOld;
  std::string Entry;
};

// A span of whole days: the appointment action's fields, Duration and DurationOld in days.
struct DailyChange : AppointmentChange {
  bool Away = true;  // entry type 4; false for 5, all day
};

struct PreferencesChange {
  IdList Users;  // saved as sent
  IdList Groups;
  std::optional<int32_t> Refresh;  // none when "refreshrate" is not an integer: the saved one stays
  std::optional<bool> Members;  // "groupshow": "members" or "group"; absent keeps the saved choice
};

// A secret feed address made or revoked on the subscribe page.
struct FeedAddressChange {
  bool Revoke = false;
  IdList UserIdList;   // made: the diaries it shows
  IdList GroupIdList;
  std::string AddressId;    // revoked: which one
  IdList ViewingUsers;     // what the page offered as "the diaries you were viewing",
  IdList ViewingGroups;    // offered again on the page that follows
  bool FromPreferences = false;  // made of the preference file's lists, read when loaded
  int32_t Group = 0;             // made for this one group, whose existence is checked when loaded
};
