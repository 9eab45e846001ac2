// Stub until the module is built: every call ends the request.
#include "orvo/store/EntryLinks.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("EntryLinks not built yet"); }
}  // namespace

std::string BuildEntryLink(const tEntry&) { NotBuilt(); }
