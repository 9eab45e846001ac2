// Stub until the module is built: every call ends the request.
#include "orvo/pages/SelectView.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("SelectView not built yet"); }
}  // namespace
void RenderSelectPage() { NotBuilt(); }
