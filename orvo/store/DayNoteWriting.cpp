// Stub until the module is built: every call ends the request.
#include "orvo/store/DayNotes.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("DayNoteWriting not built yet"); }
}  // namespace

void WriteDayNote(int32_t) { NotBuilt(); }
void RemoveDayNote(int32_t) { NotBuilt(); }
