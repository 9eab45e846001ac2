// Stub until the module is built: every call ends the request.
#include "orvo/entries/ConflictView.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("ConflictView not built yet"); }
}  // namespace
void RenderConflictPage(const tCheckList&) { NotBuilt(); }
