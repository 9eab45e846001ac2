// Stub until the module is built: every call ends the request.
#include "orvo/views/DayView.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("DayView not built yet"); }
}  // namespace

void RenderDayPage() { NotBuilt(); }
std::string BuildNames(const std::string&, const std::string&) { NotBuilt(); }
std::string BuildTimeList(const tSlotLists&, const tDate&) { NotBuilt(); }
std::string DayColour(const tDate&) { NotBuilt(); }
