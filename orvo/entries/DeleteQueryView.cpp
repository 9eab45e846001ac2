// Stub until the module is built: every call ends the request.
#include "orvo/entries/DeleteQueryView.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("DeleteQueryView not built yet"); }
}  // namespace
void RenderDeleteQueryPage() { NotBuilt(); }
