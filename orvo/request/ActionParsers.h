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
