// Stub until the module is built: every call ends the request.
#include "orvo/entries/EntryView.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("EntryView not built yet"); }
}  // namespace
void RenderAppointmentForm() { NotBuilt(); }
