// Stub until the module is built: every call ends the request.
#include "orvo/entries/ConflictCheck.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("ConflictCheck not built yet"); }
}  // namespace

tCheckList BuildCheckList() { NotBuilt(); }
bool AllFree(const tCheckList&) { NotBuilt(); }
std::optional<tExtendedAppointment> CheckConflict(int32_t) { NotBuilt(); }
