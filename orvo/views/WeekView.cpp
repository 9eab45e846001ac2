// Stub until the module is built: every call ends the request.
#include "orvo/views/WeekView.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("WeekView not built yet"); }
}  // namespace
void RenderWeekPage() { NotBuilt(); }
