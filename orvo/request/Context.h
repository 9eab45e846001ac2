// The process-wide request context: written by the driver and the parsers,
// read by pages and actions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "orvo/calendar/Kinds.h"
#include "orvo/request/Records.h"
#include "orvo/views/FeedView.h"

// Request kinds as numbers, until the request record holds a RequestKind.
constexpr int32_t KindNumber(RequestKind kind) { return static_cast<int32_t>(kind); }
inline constexpr int32_t KindNone = KindNumber(RequestKind::None);
inline constexpr int32_t KindMain = KindNumber(RequestKind::Main);
inline constexpr int32_t KindDay = KindNumber(RequestKind::Day);
inline constexpr int32_t KindWeek = KindNumber(RequestKind::Week);
inline constexpr int32_t KindMonth = KindNumber(RequestKind::Month);
inline constexpr int32_t KindSelect = KindNumber(RequestKind::Select);
inline constexpr int32_t KindAddAppointmentForm = KindNumber(RequestKind::AddAppointmentForm);
inline constexpr int32_t KindAddNoteForm = KindNumber(RequestKind::AddNoteForm);
inline constexpr int32_t KindAddDailyForm = KindNumber(RequestKind::AddDailyForm);
inline constexpr int32_t KindEditAppointmentForm = KindNumber(RequestKind::EditAppointmentForm);
inline constexpr int32_t KindEditNoteForm = KindNumber(RequestKind::EditNoteForm);
inline constexpr int32_t KindEditDailyForm = KindNumber(RequestKind::EditDailyForm);
inline constexpr int32_t KindPreferences = KindNumber(RequestKind::Preferences);
inline constexpr int32_t KindAddAppointment = KindNumber(RequestKind::AddAppointment);
inline constexpr int32_t KindAddGeneralNote = KindNumber(RequestKind::AddGeneralNote);
inline constexpr int32_t KindAddTimedNote = KindNumber(RequestKind::AddTimedNote);
inline constexpr int32_t KindAddDaily4 = KindNumber(RequestKind::AddDaily4);
inline constexpr int32_t KindAddDaily5 = KindNumber(RequestKind::AddDaily5);
inline constexpr int32_t KindEditAppointment = KindNumber(RequestKind::EditAppointment);
inline constexpr int32_t KindEditGeneralNote = KindNumber(RequestKind::EditGeneralNote);
inline constexpr int32_t KindEditTimedNote = KindNumber(RequestKind::EditTimedNote);
inline constexpr int32_t KindEditDaily4 = KindNumber(RequestKind::EditDaily4);
inline constexpr int32_t KindEditDaily5 = KindNumber(RequestKind::EditDaily5);
inline constexpr int32_t KindDeleteAppointment = KindNumber(RequestKind::DeleteAppointment);
inline constexpr int32_t KindDeleteGeneralNote = KindNumber(RequestKind::DeleteGeneralNote);
inline constexpr int32_t KindDeleteTimedNote = KindNumber(RequestKind::DeleteTimedNote);
inline constexpr int32_t KindDeleteDaily4 = KindNumber(RequestKind::DeleteDaily4);
inline constexpr int32_t KindDeleteDaily5 = KindNumber(RequestKind::DeleteDaily5);
inline constexpr int32_t KindSavePreferences = KindNumber(RequestKind::SavePreferences);
inline constexpr int32_t KindFeed = KindNumber(RequestKind::Feed);

struct RequestRecord {
  int32_t RequestKind = KindNone;  // the kind under way; -1 when none
  std::string UserIdText;          // the user's id exactly as identified (folder name)
  int32_t UserId = 0;              // the same as a number
  std::string UserName;            // stored form "Last, First", at most 50 characters
  std::string FormMethod;          // method attribute for the user's forms, "Post" by default
  std::unique_ptr<DayViewRequest> DayViewData;                      // kind 1
  std::unique_ptr<WeekViewRequest> WeekViewData;                    // kind 2
  std::unique_ptr<MonthViewRequest> MonthViewData;                  // kind 3
  std::unique_ptr<SelectViewRequest> SelectViewData;                // kind 4
  std::unique_ptr<PreferencesViewRequest> PreferencesViewData;      // kind 11
  std::unique_ptr<AppointmentFormRequest> AppointmentViewData;      // kinds 5, 8
  std::unique_ptr<NoteFormRequest> NoteViewData;                    // kinds 6, 9
  std::unique_ptr<DailyFormRequest> DailyViewData;                  // kinds 7, 10
  std::unique_ptr<AppointmentChange> AppointmentActionData;  // kinds 12, 17, 22
  std::unique_ptr<GeneralNoteChange> GeneralNoteActionData;  // kinds 13, 18, 23
  std::unique_ptr<TimedNoteChange> TimedNoteActionData;      // kinds 14, 19, 24
  std::unique_ptr<DailyChange> DailyActionData;              // kinds 15, 16, 20, 21, 25, 26
  std::unique_ptr<PreferencesChange> PreferencesActionData;  // kind 27
  std::unique_ptr<FeedQuery> FeedViewData;                    // kind 28
};

extern RequestRecord VavData;

// The steps that frame every request: no kind before it, every record released after it.
void BeginRequest();
void CleanUpRequest();

// Kind groups used by several modules.
bool IsEditKind(int32_t kind);    // 17, 18, 19
bool IsDeleteKind(int32_t kind);  // 22, 23, 24
bool IsAddKind(int32_t kind);     // 12, 13, 14
