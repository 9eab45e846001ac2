/*
 * Stores and removes a participant's copies of entries, each kept as a text file in the
 * participant's folder plus marks in the slots of a year file. Writers put the text down before
 * the marks and removers clear the marks before the text, so the order of the steps must be kept.
 * Year files are read whole, changed in memory and replaced whole; two such cycles on one file
 * must not overlap, and nothing here takes the write lock itself. Removal ends by dropping the
 * participant from the entry's participants file, unless another copy is still in the folder.
 */
#include "orvo/store/Writing.h"

#include "orvo/store/EntryHistory.h"

#include <map>
#include <utility>
#include <vector>

#include "base/AdminRecords.h"
#include "base/Errors.h"
#include "base/Numbers.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/store/Spans.h"
#include "orvo/store/StoreLayout.h"

namespace {

// One year file's buffer, changed in memory and written back as a whole.
struct YearBuffer {
  int32_t Year = 0;
  std::string Bytes;
};

void WriteYearBuffers(const SiteConfig& site, FileCache& files, int32_t participantId,
                      const std::vector<YearBuffer>& buffers) {
  for (const YearBuffer& buffer : buffers)
    files.WriteFileAtomic(YearFilePath(site.DiaryPath, participantId, NumberText(buffer.Year)), buffer.Bytes);
}

}  // namespace

bool IsLeapDaySkip(int32_t year, Position position) {
  return !LeapYear(year) && LeapDaySlot(position.Byte, position.Half);
}

std::optional<int32_t> SlotIndexOf(const Date& date, int32_t daySlot) {
  return LayoutSlotIndex(date.Month, date.Day, daySlot);
}

// The caller gets its own copy to change. EnsureYearFiles has to run first, as it does in MarkRun
// and WriteTimedNote, because a missing file throws here. A file longer than YearFileSize is cut
// to that size.
std::string ReadYearBuffer(const SiteConfig& site, FileCache& files, int32_t participantId, int32_t year) {
  const std::string path = YearFilePath(site.DiaryPath, participantId, NumberText(year));
  auto bytes = files.ReadBinaryFile(path);
  if (!bytes) throw DiaryError("Cannot open " + path + ": the year file is missing");
  // A short file is treated as zero beyond its end, so the rewrite has the full size.
  if (bytes->size() != static_cast<size_t>(YearFileSize)) bytes->resize(static_cast<size_t>(YearFileSize), '\0');
  return *bytes;
}

void EnsureYearFiles(const SiteConfig& site, FileCache& files, int32_t participantId, int32_t year) {
  EnsureYearFile(site, files, participantId, NumberText(year));
  EnsureDayFile(site, files, participantId, NumberText(year));
}

// An existing file is left untouched, whatever its size. A new one is all zero bytes, the same
// filling ReadYearBuffer gives to the end of a short file.
void EnsureYearFile(const SiteConfig& site, FileCache& files, int32_t participantId, const std::string& yearText) {
  const std::string path = YearFilePath(site.DiaryPath, participantId, yearText);
  if (files.FileExists(path)) return;
  files.CreateFileExclusive(path, std::string(static_cast<size_t>(YearFileSize), '\0'), WriteStep::Texts);
}

void EnsureDayFile(const SiteConfig& site, FileCache& files, int32_t participantId, const std::string& yearText) {
  const std::string path = DayFilePath(site.DiaryPath, participantId, yearText);
  if (files.FileExists(path)) return;
  files.CreateFileExclusive(path, std::string(static_cast<size_t>(DayFileSize), '\0'), WriteStep::Texts);
}

namespace {

// Marks an appointment's run in the year buffers (read on demand, keyed by year); a run
// may go on into the following years. Returns the start's slot index.
int32_t MarkRun(const SiteConfig& site, FileCache& files, int32_t participantId, const EntryPlace& place,
                int32_t duration, std::map<int32_t, std::string>& buffers) {
  const auto slotIndex = LayoutSlotIndex(place.Day.Month, place.Day.Day, place.Slot);
  if (!slotIndex) throw DiaryError("Appointment position out of range");
  // Loads each year once and then hands out the same buffer, so later marks build on earlier ones.
  // The returned reference stays valid while more years are added, since a std::map does not move
  // its elements. A run that reaches a new year creates that year's files here.
  auto bufferOf = [&](int32_t year) -> std::string& {
    auto found = buffers.find(year);
    if (found != buffers.end()) return found->second;
    EnsureYearFiles(site, files, participantId, year);
    return buffers.emplace(year, ReadYearBuffer(site, files, participantId, year)).first->second;
  };
  int32_t year = place.Day.Year;
  Position position = PositionOfSlot(*slotIndex);
  SetSlotMark(bufferOf(year), position, SlotMark::Start);
  // The start slot counts as the first, so a duration of 1 sets the Start mark alone and the loop
  // does not run.
  int32_t counted = 1;
  while (counted < duration) {
    StepPositionForward(position);
    if (position.Byte >= YearFileSize) {
      ++year;
      position = Position{0, 0};
    }
    // Slots of a 29 February that the year lacks are marked but not counted. With duration 4 and a
    // start on the second last slot of 28 February 2023, two slots lie on the 28th, the whole
    // unused day is marked, and two more follow on 1 March. The marks stay unbroken, which lets
    // ClearRun follow them without knowing the year.
    SetSlotMark(bufferOf(year), position, SlotMark::Continuation);
    if (!IsLeapDaySkip(year, position)) ++counted;
  }
  return *slotIndex;
}

// The map is ordered by year, so for a run over New Year the file with the Start mark is written
// before the one that continues it.
void WriteYearBufferMap(const SiteConfig& site, FileCache& files, int32_t participantId,
                        const std::map<int32_t, std::string>& buffers) {
  for (const auto& [year, bytes] : buffers)
    files.WriteFileAtomic(YearFilePath(site.DiaryPath, participantId, NumberText(year)), bytes, WriteStep::Marks);
}

}  // namespace

void WriteAppointment(const SiteConfig& site, FileCache& files, int32_t participantId, const EntryPlace& place,
                      int32_t duration, const std::string& text) {
  // Without a duration nothing is stored, not even the text.
  if (duration <= 0) return;
  EnsureYearFiles(site, files, participantId, place.Day.Year);
  // Mark the whole run in memory first.
  std::map<int32_t, std::string> buffers;
  // Besides marking, this checks the position: a bad one throws before the text file is written.
  // The slot index it returns becomes part of that file's name.
  const int32_t slotIndex = MarkRun(site, files, participantId, place, duration, buffers);
  // The text file before the marks: an interruption leaves at most an orphan text.
  files.WriteFileAtomic(ParticipantFolder(site.DiaryPath, participantId) +
                            AppointmentFileName(NumberText(place.Day.Year), slotIndex, place.EntryIdText),
                        text, WriteStep::Texts);
  WriteYearBufferMap(site, files, participantId, buffers);
}

void WriteAppointmentTexts(const SiteConfig& site, FileCache& files, int32_t participantId,
                           const std::vector<EntryPlace>& places, const std::string& text) {
  // Places are checked one at a time, so a bad one throws after the texts of the places before it
  // have been written. WriteAppointmentMarks needs the same places afterwards to make the
  // appointments visible in the year files.
  for (const EntryPlace& place : places) {
    const auto path = AppointmentPath(site, participantId, place);
    if (!path) throw DiaryError("Appointment position out of range");
    files.WriteFileAtomic(*path, text, Durability::Unsynced);
  }
}

void WriteAppointmentMarks(const SiteConfig& site, FileCache& files, int32_t participantId,
                           const std::vector<EntryPlace>& places, int32_t duration) {
  if (duration <= 0) return;
  std::map<int32_t, std::string> buffers;
  // All runs share one map: ten places in the same year change one buffer and cost one write. The
  // first bad place throws before any marks are written.
  for (const EntryPlace& place : places) MarkRun(site, files, participantId, place, duration, buffers);
  WriteYearBufferMap(site, files, participantId, buffers);
}

std::optional<std::string> AppointmentPath(const SiteConfig& site, int32_t participantId, const EntryPlace& place) {
  const auto slotIndex = LayoutSlotIndex(place.Day.Month, place.Day.Day, place.Slot);
  if (!slotIndex) return std::nullopt;
  return ParticipantFolder(site.DiaryPath, participantId) +
         AppointmentFileName(NumberText(place.Day.Year), *slotIndex, place.EntryIdText);
}

// Uses the same slot index as AppointmentPath but another name pattern, and the file need not
// exist.
std::optional<std::string> TimedNotePath(const SiteConfig& site, int32_t participantId, const EntryPlace& place) {
  const auto slotIndex = LayoutSlotIndex(place.Day.Month, place.Day.Day, place.Slot);
  if (!slotIndex) return std::nullopt;
  return ParticipantFolder(site.DiaryPath, participantId) +
         TimedNoteFileName(NumberText(place.Day.Year), *slotIndex, place.EntryIdText);
}

bool HoldsCopyOf(const SiteConfig& site, FileCache& files, int32_t participantId, const std::string& entryIdText) {
  const std::string folder = ParticipantFolder(site.DiaryPath, participantId);
  if (!FolderExists(folder)) return false;
  // The leading "_" keeps ids apart: for entry 5 the tail "_5.note" does not match
  // "2024_310_15.note", while "5.note" alone would.
  const std::string ending = "_" + entryIdText;
  for (const std::string& name : files.FolderNames(folder)) {
    for (const std::string& suffix : {std::string(AppointmentSuffix), std::string(NoteSuffix), std::string(AwaySuffix),
                                       std::string(AllDaySuffix)}) {
      const std::string tail = ending + suffix;
      if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0) return true;
    }
  }
  return false;
}

// Callers delete their own file first, since a file still in the folder counts as a remaining copy
// and keeps the participant listed.
void DropParticipantWithoutCopy(const SiteConfig& site, FileCache& files, const std::string& entryIdText,
                                int32_t participantId, bool keepEmpty) {
  // A request naming the wrong slot or kind removes nothing; the entry must stay findable.
  if (HoldsCopyOf(site, files, participantId, entryIdText)) return;
  DropParticipant(site, files, entryIdText, participantId, keepEmpty);
}

void RemoveAppointment(const SiteConfig& site, FileCache& files, int32_t participantId, const EntryPlace& place) {
  const auto slotIndex = LayoutSlotIndex(place.Day.Month, place.Day.Day, place.Slot);
  if (!slotIndex) return;  // no stored copy can lie there
  const int32_t oldYear = place.Day.Year;
  const std::string& oldIdText = place.EntryIdText;
  // The dereference relies on the slot check above: AppointmentPath computes the same index from
  // the same place.
  const std::string textPath = *AppointmentPath(site, participantId, place);

  // Only a run that belongs to this entry is cleared: a stale request must not cut
  // another appointment's marks.
  if (FileExists(textPath)) {
    // Changed years are gathered here and written only after the loop, so a read that throws
    // midway leaves the files as they were.
    std::vector<YearBuffer> buffers;
    Position position = PositionOfSlot(*slotIndex);
    bool first = true;
    for (int32_t year = oldYear;; ++year) {
      const auto bytes = files.ReadBinaryFile(YearFilePath(site.DiaryPath, participantId, NumberText(year)));
      if (!bytes) break;
      YearBuffer buffer{year, *bytes};
      buffer.Bytes.resize(static_cast<size_t>(YearFileSize), '\0');
      // If the first slot has no Start mark, there is no run to clear; the loop ends with no
      // buffers, and the text file is still removed below.
      if (first && !DecodeSlot(buffer.Bytes, position).Start) break;
      const bool goesOn = ClearRun(buffer.Bytes, position, first);
      buffers.push_back(std::move(buffer));
      first = false;
      if (!goesOn) break;
      position = Position{0, 0};
    }
    // The marks before the text file: a crash never leaves a mark without its text.
    WriteYearBuffers(site, files, participantId, buffers);
    files.RemoveFile(textPath);
  }
  // This runs even when the text file was not there, so a participant without any copy does not
  // stay listed.
  DropParticipantWithoutCopy(site, files, oldIdText, participantId, false);
}

void WriteTimedNote(const SiteConfig& site, FileCache& files, int32_t participantId, const EntryPlace& place,
                    const std::string& text) {
  // The path is worked out before anything is touched, so a bad position throws without creating
  // files. It also proves the slot index valid for the dereference below.
  const auto path = TimedNotePath(site, participantId, place);
  if (!path) throw DiaryError("Timed note position out of range");
  const int32_t year = place.Day.Year;
  EnsureYearFiles(site, files, participantId, year);
  files.WriteFileAtomic(*path, text, WriteStep::Texts);
  const int32_t slotIndex = *LayoutSlotIndex(place.Day.Month, place.Day.Day, place.Slot);
  std::string buffer = ReadYearBuffer(site, files, participantId, year);
  const Position position = PositionOfSlot(slotIndex);
  // Notes in one slot share a single mark, so a second note there needs no rewrite of the year
  // file.
  if (DecodeSlot(buffer, position).Note) return;
  SetSlotMark(buffer, position, SlotMark::Note);
  files.WriteFileAtomic(YearFilePath(site.DiaryPath, participantId, NumberText(year)), buffer, WriteStep::Marks);
}

namespace {

// The participant's timed note of the entry at the slot, with its mark unless another
// note shares the slot, and the participant's place in the participants file.
void RemoveTimedNoteAt(const SiteConfig& site, FileCache& files, int32_t participantId, const std::string& yearText,
                       int32_t slotIndex, const std::string& idText) {
  const std::string folder = ParticipantFolder(site.DiaryPath, participantId);
  const std::string name = TimedNoteFileName(yearText, slotIndex, idText);
  // Without the note file nothing changes: neither the mark nor the participants file is touched.
  if (!FileExists(folder + name)) return;

  bool othersRemain = false;
  // The note itself is still in the folder at this point, so its own name must be left out; any
  // other name found keeps the mark.
  for (const std::string& other : files.NamesMatching(folder, SlotFilePrefix(yearText, slotIndex), NoteSuffix)) {
    if (other != name) othersRemain = true;
  }
  if (!othersRemain) {
    const std::string yearPath = YearFilePath(site.DiaryPath, participantId, yearText);
    if (auto bytes = files.ReadBinaryFile(yearPath)) {
      const Position position = PositionOfSlot(slotIndex);
      if (DecodeSlot(*bytes, position).Note) {
        ClearSlotMark(*bytes, position, SlotMark::Note);
        files.WriteFileAtomic(yearPath, *bytes);
      }
    }
  }
  files.RemoveFile(folder + name);
  DropParticipantWithoutCopy(site, files, idText, participantId, false);
}

}  // namespace

void RemoveTimedNote(const SiteConfig& site, FileCache& files, int32_t participantId, const EntryPlace& place) {
  const auto slotIndex = LayoutSlotIndex(place.Day.Month, place.Day.Day, place.Slot);
  if (!slotIndex) return;
  RemoveTimedNoteAt(site, files, participantId, NumberText(place.Day.Year), *slotIndex, place.EntryIdText);
}

void RemoveNotesOfEntries(const SiteConfig& site, FileCache& files, int32_t first, int32_t last) {
  for (int32_t id = first; id <= last; ++id) {
    const std::string idText = NumberText(id);
    const std::string ending = "_" + idText + NoteSuffix;
    // The ids are read once, before the loop, because RemoveTimedNoteAt may rewrite or delete this
    // very participants file.
    for (int32_t participant : ReadIdFile(files, ParticipantsFilePath(site.DiaryPath, idText))) {
      const std::string folder = ParticipantFolder(site.DiaryPath, participant);
      if (!FolderExists(folder)) continue;
      // Timed notes are named year_slot_id.note; day notes year_day_index_id.note stay.
      std::vector<std::pair<std::string, int32_t>> notes;
      // Names are collected first and removed afterwards, since removing a note changes the folder
      // being listed.
      for (const std::string& name : files.FolderNames(folder)) {
        if (!name.ends_with(ending)) continue;
        // The first "_" ends the year; the ending's own "_" comes after it in a timed note's name.
        const size_t underscore = name.find('_');
        // Guards the length computed below, which would wrap around for "2024_7.note" and id 7:
        // the first "_" is at 4, the ending has 7 characters, and 4 + 7 equals the name's 11. For
        // "2024_310_7.note" the sum 11 is below 15, and the 3 characters from position 5 give slot
        // "310".
        if (underscore + ending.size() >= name.size()) continue;
        const auto slotIndex = TextToInteger(name.substr(underscore + 1, name.size() - ending.size() - underscore - 1));
        if (slotIndex) notes.push_back({name.substr(0, underscore), *slotIndex});
      }
      for (const auto& [yearText, slotIndex] : notes)
        RemoveTimedNoteAt(site, files, participant, yearText, slotIndex, idText);
    }
  }
}

bool ClearRun(std::string& buffer, Position position, bool clearStart) {
  // The first slot is handled apart because it may hold a Start mark; from the next slot on, only
  // Continuation marks are followed. A Start at slot 10 with continuations at 11 and 12 is cleared
  // through 12, and the unmarked slot 13 ends the run with false.
  const SlotFlags flags = DecodeSlot(buffer, position);
  if (clearStart && flags.Start) {
    ClearSlotMark(buffer, position, SlotMark::Start);
  } else if (flags.Continues) {
    ClearSlotMark(buffer, position, SlotMark::Continuation);
  }
  for (;;) {
    StepPositionForward(position);
    // True tells the caller that the marks ran up to the end of this buffer.
    if (position.Byte >= YearFileSize) return true;
    if (!DecodeSlot(buffer, position).Continues) return false;
    ClearSlotMark(buffer, position, SlotMark::Continuation);
  }
}

void DropParticipant(const SiteConfig& site, FileCache& files, const std::string& entryIdText, int32_t participantId,
                     bool keepEmpty) {
  const std::string path = ParticipantsFilePath(site.DiaryPath, entryIdText);
  const auto bytes = files.ReadBinaryFile(path);
  if (!bytes) return;
  std::vector<int32_t> remaining;
  for (int32_t id : DecodeIdFile(*bytes)) {
    // Every occurrence of the id is left out, so a duplicate in the file does not survive.
    if (id != participantId) remaining.push_back(id);
  }
  const std::string temporary = ParticipantsTempPath(site.DiaryPath, entryIdText);
  // When the last participant goes, the entry's history goes with the participants file, as does a
  // temporary file left from an earlier rewrite. With keepEmpty an empty list is written instead
  // and the history stays.
  if (remaining.empty() && !keepEmpty) {
    files.RemoveFile(path);
    files.RemoveFile(temporary);
    files.RemoveFile(EntryHistoryPath(site.DiaryPath, entryIdText));
    return;
  }
  // The temporary file is moved over the participants file in one step.
  files.WriteFileAtomic(temporary, EncodeIdFile(remaining));
  files.RenameFile(temporary, path);
}
