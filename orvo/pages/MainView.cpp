// Stub until the module is built: every call ends the request.
#include "orvo/pages/MainView.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("MainView not built yet"); }
}  // namespace
void RenderMainPage() { NotBuilt(); }
