// Stub until the module is built: every call ends the request.
#include "orvo/entries/DailyView.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("DailyView not built yet"); }
}  // namespace
void RenderDailyForm() { NotBuilt(); }
