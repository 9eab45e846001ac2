// Stub until the module is built: every call ends the request.
#include "orvo/views/YearView.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("YearView not built yet"); }
}  // namespace
void RenderMonthPage() { NotBuilt(); }
