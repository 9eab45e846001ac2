// The store's files: their names (pure path builders and the inverse parser), the
// year and day file layout and the slot marks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orvo/calendar/TimeGrid.h"
#include "orvo/store/FileOps.h"

enum class SlotMark { Start, Continuation, Note };

// Slot index n lies in byte n div 2; half 0 is the high nibble, half 1 the low nibble.
struct Position {
  int32_t Byte = 0;
  int32_t Half = 0;
};

struct SlotFlags {
  bool Start = false;
  bool Continues = false;
  bool Note = false;
};

Position PositionOfSlot(int32_t slotIndex);
int32_t SlotOfPosition(Position position);
void StepPositionForward(Position& position);
void StepPositionBack(Position& position);

SlotFlags DecodeSlot(const std::string& buffer, Position position);
void SetSlotMark(std::string& buffer, Position position, SlotMark mark);
void ClearSlotMark(std::string& buffer, Position position, SlotMark mark);

// Path builders take the site's folder they build in (diaryPath, adminPath end with "/").
// diaryPath + id + "/"
std::string ParticipantFolder(const std::string& diaryPath, int32_t participantId);
// year<YYYY>.bin, day<YYYY>.bin in the participant's folder
std::string YearFilePath(const std::string& diaryPath, int32_t participantId, const std::string& yearText);
std::string DayFilePath(const std::string& diaryPath, int32_t participantId, const std::string& yearText);
std::string AppointmentFileName(const std::string& yearText, int32_t slotIndex, const std::string& entryIdText);
std::string TimedNoteFileName(const std::string& yearText, int32_t slotIndex, const std::string& entryIdText);
std::string DayNoteFileName(const std::string& yearText, int32_t dayIndex, const std::string& entryIdText);
// Wildcard patterns as prefix and suffix: "<YYYY>_<n>_" + "*" + ".appt" and so on.
std::string SlotFilePrefix(const std::string& yearText, int32_t slotIndex);
std::string DayNoteFilePrefix(const std::string& yearText, int32_t dayIndex);
inline constexpr const char* AppointmentSuffix = ".appt";
inline constexpr const char* NoteSuffix = ".note";
// diaryPath + entry_<id>.data, diaryPath + entry_<id>.temp
std::string ParticipantsFilePath(const std::string& diaryPath, const std::string& entryIdText);
std::string ParticipantsTempPath(const std::string& diaryPath, const std::string& entryIdText);
std::string MembershipFilePath(const std::string& adminPath,
                               const std::string& itemText);  // adminPath + item + ".data"

// The entry id from a file name: the rest after the last "_" up to the first ".";
// nullopt when that is not a valid integer.
std::optional<int32_t> EntryIdFromFileName(const std::string& name);

// The ids of a membership or participants file; empty when missing.
std::vector<int32_t> ReadIdFile(FileCache& files, const std::string& path);
