// Parsers of the action requests (kinds 12 to 27): each gives its typed request, or the
// refusal error005 (missing), error004 (invalid) or error008 (an entry of nobody).
#pragma once

#include <string>

#include "orvo/request/Context.h"
#include "orvo/request/Parsed.h"

Parsed<AppointmentChange> ParseAppointmentAction(const ParseInput& in, std::string& workingText);  // 12, 17, 22
Parsed<GeneralNoteChange> ParseGeneralNoteAction(const ParseInput& in, std::string& workingText);  // 13, 18, 23
Parsed<TimedNoteChange> ParseTimedNoteAction(const ParseInput& in, std::string& workingText);      // 14, 19, 24
Parsed<DailyChange> ParseDailyAction(const ParseInput& in, std::string& workingText);  // 15, 16, 20, 21, 25, 26
Parsed<PreferencesChange> ParsePreferencesAction(const ParseInput& in, std::string& workingText);  // 27

// Add, edit or delete, for an entry action kind.
EntryVerb VerbOfKind(int32_t kind);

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
