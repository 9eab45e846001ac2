// Parsers of the action requests (kinds 12 to 27) and the return views.
#pragma once

#include <string>

bool ParseAppointmentAction(std::string& workingText);  // 12, 17, 22
bool ParseGeneralNoteAction(std::string& workingText);  // 13, 18, 23
bool ParseTimedNoteAction(std::string& workingText);    // 14, 19, 24
bool ParseDailyAction(std::string& workingText);        // 15, 16, 20, 21, 25, 26
bool ParsePreferencesAction(std::string& workingText);  // 27

// Build ReturnDayViewData / ReturnWeekViewData from the current action record.
void BuildReturnDayView();
void BuildReturnWeekView();
