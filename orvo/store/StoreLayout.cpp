/*
 * Maps the slots of a year to nibbles in a byte buffer and builds the names of the store's files.
 * A slot index becomes a Position, through which marks are decoded, set and cleared; these
 * functions check the bounds themselves, so a caller may step past either end. The path builders
 * only join strings, and EntryIdFromFileName gets the id back out of their names.
 */
#include "orvo/store/StoreLayout.h"

#include "base/Numbers.h"
#include "base/AdminRecords.h"
#include "orvo/store/FileOps.h"
#include "orvo/calendar/Dates.h"

namespace {

// The nibble of a position: high half for half 0, low half for half 1.
uint8_t Pattern(Position position, SlotMark mark) {
  // Start includes the 0x4 of Continuation, while Note has a bit of its own and can share a slot
  // with either. In half 0 a Start becomes 0xC0, which leaves the neighbour's low nibble alone.
  uint8_t bits = 0;
  switch (mark) {
    case SlotMark::Start:
      bits = 0xC;
      break;
    case SlotMark::Continuation:
      bits = 0x4;
      break;
    case SlotMark::Note:
      bits = 0x1;
      break;
  }
  return position.Half == 0 ? static_cast<uint8_t>(bits << 4) : bits;
}

bool Inside(const std::string& buffer, Position position) {
  return position.Byte >= 0 && static_cast<size_t>(position.Byte) < buffer.size();
}

}  // namespace

// Slot 37 lies in byte 18, half 1, and SlotOfPosition gives back 2 * 18 + 1 = 37. The index must
// not be negative, or the half would be too.
Position PositionOfSlot(int32_t slotIndex) { return Position{slotIndex / 2, slotIndex % 2}; }

int32_t SlotOfPosition(Position position) { return 2 * position.Byte + position.Half; }

void StepPositionForward(Position& position) {
  if (position.Half == 0) {
    position.Half = 1;
  } else {
    position.Half = 0;
    ++position.Byte;
  }
}

// From slot 0 this goes to byte -1, half 1, which Inside refuses.
void StepPositionBack(Position& position) {
  if (position.Half == 1) {
    position.Half = 0;
  } else {
    position.Half = 1;
    --position.Byte;
  }
}

SlotFlags DecodeSlot(const std::string& buffer, Position position) {
  SlotFlags flags;
  // A short or damaged year file reads as free beyond its end.
  if (!Inside(buffer, position)) return flags;
  const auto byte = static_cast<uint8_t>(buffer[static_cast<size_t>(position.Byte)]);
  const uint8_t nibble = position.Half == 0 ? byte >> 4 : byte & 0x0F;
  // Start needs both upper bits, and Continues excludes it because they share 0x4. The byte 0xC5
  // reads as Start in half 0 and as Continues with Note in half 1.
  flags.Start = (nibble & 0xC) == 0xC;
  flags.Continues = (nibble & 0x4) != 0 && !flags.Start;
  flags.Note = (nibble & 0x1) != 0;
  return flags;
}

void SetSlotMark(std::string& buffer, Position position, SlotMark mark) {
  if (!Inside(buffer, position)) return;
  char& byte = buffer[static_cast<size_t>(position.Byte)];
  byte = static_cast<char>(static_cast<uint8_t>(byte) | Pattern(position, mark));
}

void ClearSlotMark(std::string& buffer, Position position, SlotMark mark) {
  if (!Inside(buffer, position)) return;
  char& byte = buffer[static_cast<size_t>(position.Byte)];
  // Clear the mark that was set: taking Continuation from a Start slot would leave 0x8, which
  // decodes as neither.
  byte = static_cast<char>(static_cast<uint8_t>(byte) & static_cast<uint8_t>(~Pattern(position, mark)));
}

std::string ParticipantFolder(const std::string& diaryPath, int32_t participantId) {
  return diaryPath + NumberText(participantId) + "/";
}

std::string YearFilePath(const std::string& diaryPath, int32_t participantId, const std::string& yearText) {
  return ParticipantFolder(diaryPath, participantId) + "year" + yearText + ".bin";
}

std::string DayFilePath(const std::string& diaryPath, int32_t participantId, const std::string& yearText) {
  return ParticipantFolder(diaryPath, participantId) + "day" + yearText + ".bin";
}

// The closing underscore keeps the prefix of slot 4 from matching files of slot 45.
std::string SlotFilePrefix(const std::string& yearText, int32_t slotIndex) {
  return yearText + "_" + NumberText(slotIndex) + "_";
}

std::string DayNoteFilePrefix(const std::string& yearText, int32_t dayIndex) {
  return yearText + "_day_" + NumberText(dayIndex) + "_";
}

std::string AppointmentFileName(const std::string& yearText, int32_t slotIndex, const std::string& entryIdText) {
  return SlotFilePrefix(yearText, slotIndex) + entryIdText + AppointmentSuffix;
}

std::string TimedNoteFileName(const std::string& yearText, int32_t slotIndex, const std::string& entryIdText) {
  return SlotFilePrefix(yearText, slotIndex) + entryIdText + NoteSuffix;
}

std::string DayNoteFileName(const std::string& yearText, int32_t dayIndex, const std::string& entryIdText) {
  return DayNoteFilePrefix(yearText, dayIndex) + entryIdText + NoteSuffix;
}

std::string ParticipantsFilePath(const std::string& diaryPath, const std::string& entryIdText) {
  return diaryPath + "entry_" + entryIdText + ".data";
}

std::string ParticipantsTempPath(const std::string& diaryPath, const std::string& entryIdText) {
  return diaryPath + "entry_" + entryIdText + ".temp";
}

std::string MembershipFilePath(const std::string& adminPath, const std::string& itemText) {
  return adminPath + itemText + ".data";
}

// "2024_37_12.appt" is cut to "12.appt" and then to "12". The last underscore serves slot, day
// note and participants names alike, because the id comes last in each.
std::optional<int32_t> EntryIdFromFileName(const std::string& name) {
  std::string rest = name;
  const size_t underscore = rest.rfind('_');
  if (underscore != std::string::npos) rest.erase(0, underscore + 1);
  const size_t dot = rest.find('.');
  if (dot != std::string::npos) rest.erase(dot);
  return TextToInteger(rest);
}

std::vector<int32_t> ReadIdFile(FileCache& files, const std::string& path) {
  const auto& bytes = files.CachedBinaryFile(path);
  if (!bytes) return {};
  return DecodeIdFile(*bytes);
}
