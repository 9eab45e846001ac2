// The process-wide request context: written by the driver and the parsers,
// read by pages and actions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "orvo/request/Records.h"
#include "orvo/views/FeedView.h"

// Request kinds, decided from "view", "action" and "entrytype".
enum : int32_t {
  KindNone = -1,
  KindMain = 0,
  KindDay = 1,
  KindWeek = 2,
  KindMonth = 3,
  KindSelect = 4,
  KindAddAppointmentForm = 5,
  KindAddNoteForm = 6,
  KindAddDailyForm = 7,
  KindEditAppointmentForm = 8,
  KindEditNoteForm = 9,
  KindEditDailyForm = 10,
  KindPreferences = 11,
  KindAddAppointment = 12,
  KindAddGeneralNote = 13,
  KindAddTimedNote = 14,
  KindAddDaily4 = 15,
  KindAddDaily5 = 16,
  KindEditAppointment = 17,
  KindEditGeneralNote = 18,
  KindEditTimedNote = 19,
  KindEditDaily4 = 20,
  KindEditDaily5 = 21,
  KindDeleteAppointment = 22,
  KindDeleteGeneralNote = 23,
  KindDeleteTimedNote = 24,
  KindDeleteDaily4 = 25,
  KindDeleteDaily5 = 26,
  KindSavePreferences = 27,
  KindFeed = 28,
};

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

// The raw request text exactly as received, before any lookup consumed it.
extern std::string RequestText;
// The copy of the request text that the lookups shorten.
extern std::string WorkingText;

// Built by an entry action for the page it ends on; released by that page.
extern std::unique_ptr<DayViewRequest> ReturnDayViewData;
extern std::unique_ptr<WeekViewRequest> ReturnWeekViewData;

// Kind groups used by several modules.
bool IsEditKind(int32_t kind);    // 17, 18, 19
bool IsDeleteKind(int32_t kind);  // 22, 23, 24
bool IsAddKind(int32_t kind);     // 12, 13, 14
