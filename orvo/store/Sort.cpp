// Stub until the module is built: every call ends the request.
#include "orvo/store/Sort.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("Sort not built yet"); }
}  // namespace

bool KeyLess(const std::string&, const std::string&) { NotBuilt(); }
bool KeyGreater(const std::string&, const std::string&) { NotBuilt(); }
void SortEntries(tEntryTable&, int, int) { NotBuilt(); }
