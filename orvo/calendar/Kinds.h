// What an entry is, and what a request asks for.
#pragma once

#include <cstdint>

// The kind of a stored entry as the loaders record it.
enum class EntryKind : int16_t {
  Appointment = 1,
  TimedNote = 2,
  DayNote = 3,
  Away = 4,    // a span of whole days on which its participants are busy
  AllDay = 5,  // a span of whole days that leaves them free
};

// Request kinds, decided from "view", "action" and "entrytype"; the values index the
// request driver's table.
enum class RequestKind : int32_t {
  None = -1,
  Main = 0,
  Day = 1,
  Week = 2,
  Month = 3,
  Select = 4,
  AddAppointmentForm = 5,
  AddNoteForm = 6,
  AddDailyForm = 7,
  EditAppointmentForm = 8,
  EditNoteForm = 9,
  EditDailyForm = 10,
  Preferences = 11,
  AddAppointment = 12,
  AddGeneralNote = 13,
  AddTimedNote = 14,
  AddDaily4 = 15,
  AddDaily5 = 16,
  EditAppointment = 17,
  EditGeneralNote = 18,
  EditTimedNote = 19,
  EditDaily4 = 20,
  EditDaily5 = 21,
  DeleteAppointment = 22,
  DeleteGeneralNote = 23,
  DeleteTimedNote = 24,
  DeleteDaily4 = 25,
  DeleteDaily5 = 26,
  SavePreferences = 27,
  Feed = 28,
  Subscribe = 29,          // the page of the user's secret feed addresses
  CreateFeedAddress = 30,
  RevokeFeedAddress = 31,
};

// Kind groups.
constexpr bool IsAddKind(RequestKind kind) {
  return kind == RequestKind::AddAppointment || kind == RequestKind::AddGeneralNote || kind == RequestKind::AddTimedNote ||
         kind == RequestKind::AddDaily4 || kind == RequestKind::AddDaily5;
}
constexpr bool IsEditKind(RequestKind kind) {
  return kind == RequestKind::EditAppointment || kind == RequestKind::EditGeneralNote || kind == RequestKind::EditTimedNote ||
         kind == RequestKind::EditDaily4 || kind == RequestKind::EditDaily5;
}
constexpr bool IsDeleteKind(RequestKind kind) {
  return kind == RequestKind::DeleteAppointment || kind == RequestKind::DeleteGeneralNote ||
         kind == RequestKind::DeleteTimedNote || kind == RequestKind::DeleteDaily4 || kind == RequestKind::DeleteDaily5;
}
// Kinds that change what the site keeps: the store, preferences, feed addresses.
constexpr bool ChangesStore(RequestKind kind) {
  return (kind >= RequestKind::AddAppointment && kind <= RequestKind::SavePreferences) ||
         kind == RequestKind::CreateFeedAddress || kind == RequestKind::RevokeFeedAddress;
}
