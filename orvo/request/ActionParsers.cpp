// Stub until the module is built: every call ends the request.
#include "orvo/request/ActionParsers.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("ActionParsers not built yet"); }
}  // namespace

bool ParseAppointmentAction(std::string&) { NotBuilt(); }
bool ParseGeneralNoteAction(std::string&) { NotBuilt(); }
bool ParseTimedNoteAction(std::string&) { NotBuilt(); }
bool ParseDailyAction(std::string&) { NotBuilt(); }
bool ParsePreferencesAction(std::string&) { NotBuilt(); }
void BuildReturnDayView() { NotBuilt(); }
void BuildReturnWeekView() { NotBuilt(); }
