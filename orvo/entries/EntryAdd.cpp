// Stub until the module is built: every call ends the request.
#include "orvo/entries/EntryAdd.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("EntryAdd not built yet"); }
}  // namespace

void AppointmentAction() { NotBuilt(); }
void TimedNoteAction() { NotBuilt(); }
void GeneralNoteAction() { NotBuilt(); }
void DailyAction() { NotBuilt(); }
bool RemovedParticipants() { NotBuilt(); }
