// Stub until the module is built: every call ends the request.
#include "orvo/store/WriteLock.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("WriteLock not built yet"); }
}  // namespace

bool AcquireWriteLock() { NotBuilt(); }
void ReleaseWriteLock() { NotBuilt(); }
tWriteLockHold::tWriteLockHold() { NotBuilt(); }
tWriteLockHold::~tWriteLockHold() {}
void tWriteLockHold::Release() { NotBuilt(); }
