// Stub until the module is built: every call ends the request.
#include "orvo/store/DayNotes.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("DayNotes not built yet"); }
}  // namespace

void FindDayNotes(tDayList&, int32_t, int32_t, const std::string&) { NotBuilt(); }
void LoadParticipantDayNotes(int32_t, const tDate&, tDayList&) { NotBuilt(); }
void LoadDayNotes(tDayList&, const tDate&, const std::string&, const std::string&) { NotBuilt(); }
std::string ReadDayNoteText(int32_t, const tDate&, const std::string&) { NotBuilt(); }
std::string BuildReminders(const tDayList&, const tDate&) { NotBuilt(); }
