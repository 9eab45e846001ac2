// Parsers of the action requests (kinds 12 to 27) and the return views.
#pragma once

#include <string>

#include "orvo/request/Context.h"
#include "orvo/store/SiteConfig.h"

bool ParseAppointmentAction(const SiteConfig& site, std::string& workingText);  // 12, 17, 22
bool ParseGeneralNoteAction(const SiteConfig& site, std::string& workingText);  // 13, 18, 23
bool ParseTimedNoteAction(const SiteConfig& site, std::string& workingText);    // 14, 19, 24
bool ParseDailyAction(const SiteConfig& site, std::string& workingText);        // 15, 16, 20, 21, 25, 26
bool ParsePreferencesAction(const SiteConfig& site, std::string& workingText);  // 27

// Build ReturnDayViewData / ReturnWeekViewData from the current action record.
void BuildReturnDayView(const SiteConfig& site);
void BuildReturnWeekView(const SiteConfig& site);

// Calls visit with the entry action record that the current request kind fills (null
// when it was not created) and returns its result; none() for any other kind.
template <typename Visit, typename NoneOption>
auto WithEntryActionRecord(Visit visit, NoneOption none) {
  switch (VavData.RequestKind) {
    case KindAddAppointment:
    case KindEditAppointment:
    case KindDeleteAppointment:
      return visit(VavData.AppointmentActionData.get());
    case KindAddGeneralNote:
    case KindEditGeneralNote:
    case KindDeleteGeneralNote:
      return visit(VavData.GeneralNoteActionData.get());
    case KindAddTimedNote:
    case KindEditTimedNote:
    case KindDeleteTimedNote:
      return visit(VavData.TimedNoteActionData.get());
    case KindAddDaily4:
    case KindAddDaily5:
    case KindEditDaily4:
    case KindEditDaily5:
    case KindDeleteDaily4:
    case KindDeleteDaily5:
      return visit(VavData.DailyActionData.get());
    default:
      return none();
  }
}
