// Stub until the module is built: every call ends the request.
#include "orvo/store/StoreLayout.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("StoreLayout not built yet"); }
}  // namespace

tPosition PositionOfSlot(int32_t) { NotBuilt(); }
int32_t SlotOfPosition(tPosition) { NotBuilt(); }
void StepPositionForward(tPosition&) { NotBuilt(); }
void StepPositionBack(tPosition&) { NotBuilt(); }
tSlotFlags DecodeSlot(const std::string&, tPosition) { NotBuilt(); }
void SetSlotMark(std::string&, tPosition, tMark) { NotBuilt(); }
void ClearSlotMark(std::string&, tPosition, tMark) { NotBuilt(); }
std::string ParticipantFolder(int32_t) { NotBuilt(); }
std::string YearFilePath(int32_t, const std::string&) { NotBuilt(); }
std::string DayFilePath(int32_t, const std::string&) { NotBuilt(); }
std::string AppointmentFileName(const std::string&, int32_t, const std::string&) { NotBuilt(); }
std::string TimedNoteFileName(const std::string&, int32_t, const std::string&) { NotBuilt(); }
std::string DayNoteFileName(const std::string&, int32_t, const std::string&) { NotBuilt(); }
std::string SlotFilePrefix(const std::string&, int32_t) { NotBuilt(); }
std::string DayNoteFilePrefix(const std::string&, int32_t) { NotBuilt(); }
std::string ParticipantsFilePath(const std::string&) { NotBuilt(); }
std::string ParticipantsTempPath(const std::string&) { NotBuilt(); }
std::string MembershipFilePath(const std::string&) { NotBuilt(); }
std::optional<int32_t> EntryIdFromFileName(const std::string&) { NotBuilt(); }
std::vector<int32_t> DecodeIdFile(const std::string&) { NotBuilt(); }
std::string EncodeIdFile(const std::vector<int32_t>&) { NotBuilt(); }
std::vector<int32_t> ReadIdFile(const std::string&) { NotBuilt(); }
