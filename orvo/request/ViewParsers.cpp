// Stub until the module is built: every call ends the request.
#include "orvo/request/ViewParsers.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("ViewParsers not built yet"); }
}  // namespace

bool ParseDayView(std::string&) { NotBuilt(); }
bool ParseWeekView(std::string&) { NotBuilt(); }
bool ParseMonthView(std::string&) { NotBuilt(); }
bool ParseSelectView(std::string&) { NotBuilt(); }
bool ParseAppointmentView(std::string&) { NotBuilt(); }
bool ParseNoteView(std::string&) { NotBuilt(); }
bool ParseDailyView(std::string&) { NotBuilt(); }
bool ParsePreferencesView(std::string&) { NotBuilt(); }
