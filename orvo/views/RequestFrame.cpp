// The steps that frame every request: no kind before it, every record released after it.
#include "orvo/request/Context.h"

void BeginRequest() { VavData.RequestKind = KindNone; }

void CleanUpRequest() {
  // Only the current kind's record can exist; releasing all covers a parser that built none.
  VavData.DayViewData.reset();
  VavData.WeekViewData.reset();
  VavData.MonthViewData.reset();
  VavData.SelectViewData.reset();
  VavData.PreferencesViewData.reset();
  VavData.AppointmentViewData.reset();
  VavData.NoteViewData.reset();
  VavData.DailyViewData.reset();
  VavData.AppointmentActionData.reset();
  VavData.GeneralNoteActionData.reset();
  VavData.TimedNoteActionData.reset();
  VavData.DailyActionData.reset();
  VavData.PreferencesActionData.reset();
  VavData.FeedViewData.reset();
  VavData.RequestKind = KindNone;
}
