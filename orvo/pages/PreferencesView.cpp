// Stub until the module is built: every call ends the request.
#include "orvo/pages/PreferencesView.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("PreferencesView not built yet"); }
}  // namespace
void RenderPreferencesPage() { NotBuilt(); }
void SavePreferences() { NotBuilt(); }
