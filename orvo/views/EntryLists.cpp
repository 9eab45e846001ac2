// Stub until the module is built: every call ends the request.
#include "orvo/views/EntryLists.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("EntryLists not built yet"); }
}  // namespace

void ClearSlotLists(tSlotLists&) { NotBuilt(); }
void AddSlotNode(tSlotLists&, int32_t, int32_t, int32_t, int32_t, const tExtendedAppointment*, int16_t) { NotBuilt(); }
void FreeSlotLists(tSlotLists&) { NotBuilt(); }
void ClearDayList(tDayList&) { NotBuilt(); }
void AppendDayNode(tDayList&, const tDay&) { NotBuilt(); }
void FreeDayList(tDayList&) { NotBuilt(); }
void ClearEntryTable(tEntryTable&) { NotBuilt(); }
void AddEntry(tEntryTable&, const tEntry&) { NotBuilt(); }
void FreeEntryTable(tEntryTable&) { NotBuilt(); }
void ReadParticipants(tEntry&) { NotBuilt(); }
