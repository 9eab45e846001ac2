// Stub until the module is built: every call ends the request.
#include "orvo/store/Loading.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("Loading not built yet"); }
}  // namespace

int32_t FindAppointmentId(int32_t, const std::string&, int32_t) { NotBuilt(); }
void AddNotesAtSlot(tSlotLists&, int32_t, int32_t, int32_t, const std::string&) { NotBuilt(); }
bool FindRunStart(int32_t, tExtendedAppointment&, std::string&, tPosition&) { NotBuilt(); }
void LoadParticipantDay(int32_t, const tDate&, tSlotLists&) { NotBuilt(); }
void LoadDayEntries(tSlotLists&, const tDate&, const std::string&, const std::string&) { NotBuilt(); }
std::string ReadAppointmentText(int32_t, const tDate&, int32_t, const tExtendedAppointment*, const std::string&) { NotBuilt(); }
std::string ReadTimedNoteText(int32_t, const tDate&, int32_t, const std::string&) { NotBuilt(); }
