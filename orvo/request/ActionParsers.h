// Parsers of the action requests (the kinds that change the store): each gives its typed
// request, or the refusal error005 (missing), error004 (invalid) or error008 (an entry of nobody).
#pragma once

#include <string>

#include "orvo/calendar/Kinds.h"
#include "orvo/request/Parsed.h"

// Add, Edit and DeleteAppointment.
Parsed<AppointmentChange> ParseAppointmentAction(const ParseInput& in, std::string& workingText);
// Add, Edit and DeleteGeneralNote.
Parsed<GeneralNoteChange> ParseGeneralNoteAction(const ParseInput& in, std::string& workingText);
// Add, Edit and DeleteTimedNote.
Parsed<TimedNoteChange> ParseTimedNoteAction(const ParseInput& in, std::string& workingText);
// Add, Edit and DeleteDaily4, Add, Edit and DeleteDaily5.
Parsed<DailyChange> ParseDailyAction(const ParseInput& in, std::string& workingText);
// SavePreferences.
Parsed<PreferencesChange> ParsePreferencesAction(const ParseInput& in, std::string& workingText);
