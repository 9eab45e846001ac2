// Parsers of the view requests (kinds 1 to 11): each gives its typed request, or the
// refusal error005 (a parameter is missing) or error004 (a parameter does not convert).
#pragma once

#include <string>

#include "orvo/request/Parsed.h"

Parsed<DayViewRequest> ParseDayView(const ParseInput& in, std::string& workingText);
Parsed<WeekViewRequest> ParseWeekView(const ParseInput& in, std::string& workingText);
Parsed<MonthViewRequest> ParseMonthView(const ParseInput& in, std::string& workingText);
Parsed<SelectViewRequest> ParseSelectView(const ParseInput& in, std::string& workingText);
Parsed<AppointmentFormRequest> ParseAppointmentView(const ParseInput& in, std::string& workingText);  // kinds 5, 8
Parsed<NoteFormRequest> ParseNoteView(const ParseInput& in, std::string& workingText);                // kinds 6, 9
Parsed<DailyFormRequest> ParseDailyView(const ParseInput& in, std::string& workingText);              // kinds 7, 10
Parsed<PreferencesViewRequest> ParsePreferencesView(const ParseInput& in, std::string& workingText);  // kind 11
