// Parsers of the view requests (kinds 1 to 11). Each returns false after it has set
// its error answer (error005 or error004).
#pragma once

#include <string>

bool ParseDayView(std::string& workingText);
bool ParseWeekView(std::string& workingText);
bool ParseMonthView(std::string& workingText);
bool ParseSelectView(std::string& workingText);
bool ParseAppointmentView(std::string& workingText);  // kinds 5, 8
bool ParseNoteView(std::string& workingText);         // kinds 6, 9
bool ParseDailyView(std::string& workingText);        // kinds 7, 10
bool ParsePreferencesView(std::string& workingText);  // kind 11
