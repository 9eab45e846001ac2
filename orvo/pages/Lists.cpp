// Stub until the module is built: every call ends the request.
#include "orvo/pages/Lists.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("Lists not built yet"); }
}  // namespace

std::string BuildUserOptions() { NotBuilt(); }
std::string BuildGroupOptions() { NotBuilt(); }
