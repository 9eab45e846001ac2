// Stub until the module is built: every call ends the request.
#include "orvo/store/ListHelpers.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("ListHelpers not built yet"); }
}  // namespace

std::string ListCursor;
int32_t ReadLastEntry() { NotBuilt(); }
void WriteLastEntry(int32_t) { NotBuilt(); }
std::string NextListItem() { NotBuilt(); }
bool ListContains(const std::string&, int32_t) { NotBuilt(); }
bool StillListed(int32_t) { NotBuilt(); }
std::string SlotTimeText(int32_t) { NotBuilt(); }
void SwapNameOrder(std::string&) { NotBuilt(); }
