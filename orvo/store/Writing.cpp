// Stub until the module is built: every call ends the request.
#include "orvo/store/Writing.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("Writing not built yet"); }
}  // namespace

void EnsureYearFile(int32_t, const std::string&) { NotBuilt(); }
void EnsureDayFile(int32_t, const std::string&) { NotBuilt(); }
void WriteAppointment(int32_t) { NotBuilt(); }
void RemoveAppointment(int32_t) { NotBuilt(); }
void WriteTimedNote(int32_t, const tDate&, int32_t, const std::string&, const std::string&) { NotBuilt(); }
void RemoveTimedNote(int32_t) { NotBuilt(); }
bool ClearRun(std::string&, tPosition, bool) { NotBuilt(); }
void DropParticipant(const std::string&, int32_t, bool) { NotBuilt(); }
