// Stub until the module is built: every call ends the request.
#include "orvo/entries/NoteView.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("NoteView not built yet"); }
}  // namespace
void RenderNoteForm() { NotBuilt(); }
