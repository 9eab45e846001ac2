/*
 * Collects the day notes of one date in two stages that meet in a DayItemList. Loading goes
 * through the shown diaries and appends an item for each note file found by name, plus at most one
 * flags item per participant, without reading a note's text. DayNoteEntries then skips the flags
 * items, reads the texts and builds the sorted table. A date outside the layout has day index -1,
 * which ends in no items, no path or an empty text.
 */
#include "orvo/store/DayNotes.h"

#include "orvo/store/FileOps.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/store/Loading.h"
#include "orvo/store/Sort.h"
#include "orvo/store/StoreLayout.h"

namespace {

// Day index of a date in the 366-day layout; -1 for a date outside it.
int32_t DayIndexOf(const Date& date) { return LayoutDayIndex(date.Month, date.Day).value_or(-1); }

}  // namespace

void FindDayNotes(const SiteConfig& site, FileCache& files, DayItemList& list, int32_t participantId, int32_t dayIndex,
                  const std::string& yearText) {
  for (const std::string& name : files.NamesMatching(ParticipantFolder(site.DiaryPath, participantId),
                                                     DayNoteFilePrefix(yearText, dayIndex), NoteSuffix)) {
    const int32_t entryId = EntryIdFromFileName(name).value_or(-1);
    // A file name that yields no id becomes -1 and is passed over, as is an id of 0.
    if (entryId <= 0) continue;
    DayItem day;
    day.Owner = participantId;
    day.EntryId.Value = entryId;
    day.EntryId.Text = NumberText(entryId);
    day.Kind = DayItemKind::DayNote;
    AppendDayNode(list, day);
  }
}

void LoadParticipantDayNotes(const SiteConfig& site, FileCache& files, int32_t participantId, const Date& shown,
                             DayItemList& list) {
  const int32_t dayIndex = DayIndexOf(shown);
  if (dayIndex < 0) return;
  const std::string yearText = YearText(shown);
  FindDayNotes(site, files, list, participantId, dayIndex, yearText);
  const auto& dayFile = files.CachedBinaryFile(DayFilePath(site.DiaryPath, participantId, yearText));
  // The year file holds one byte per day index; a file too short to reach this day simply gives no
  // flags.
  if (!dayFile || static_cast<size_t>(dayIndex) >= dayFile->size()) return;
  const auto byte = static_cast<uint8_t>((*dayFile)[static_cast<size_t>(dayIndex)]);
  if (byte == 0) return;
  DayItem flags;
  flags.Owner = participantId;
  flags.Kind = DayItemKind::DayFlags;
  // The flags are the upper four bits, highest first: byte 0xA0 (1010 0000) gives 1, 0, 1, 0. The
  // lower four bits are not read.
  for (int k = 0; k < 4; ++k) flags.Flags[static_cast<size_t>(k)] = (byte >> (7 - k)) & 1;
  AppendDayNode(list, flags);
}

void LoadDayNotes(const SiteConfig& site, FileCache& files, DayItemList& list, const Date& shown,
                  const IdList& userIdList, const IdList& groupIdList) {
  ForEachShownDiary(site, files, userIdList, groupIdList,
                    [&](int32_t id) { LoadParticipantDayNotes(site, files, id, shown, list); });
}

std::optional<std::string> DayNoteTextPath(const SiteConfig& site, int32_t participantId, const Date& shown,
                                           const std::string& entryIdText) {
  const int32_t dayIndex = DayIndexOf(shown);
  if (dayIndex < 0) return std::nullopt;
  return ParticipantFolder(site.DiaryPath, participantId) + DayNoteFileName(YearText(shown), dayIndex, entryIdText);
}

std::string ReadDayNoteText(const SiteConfig& site, FileCache& files, int32_t participantId, const Date& shown,
                            const std::string& entryIdText) {
  const auto path = DayNoteTextPath(site, participantId, shown, entryIdText);
  // A date without a path and a text that cannot be had both come out as "", so the caller cannot
  // tell them from an empty note.
  return path ? files.ReadJoinedText(*path).value_or("") : "";
}

EntryTable DayNoteEntries(const SiteConfig& site, FileCache& files, const DayItemList& list, const Date& shown) {
  EntryTable table;
  ClearEntryTable(table);
  for (const DayItem& day : list) {
    if (day.Kind != DayItemKind::DayNote) continue;
    EntryRow candidate;
    candidate.Kind = EntryKind::DayNote;
    candidate.EntryId = day.EntryId;
    candidate.Day = shown;
    candidate.Slot = -1;
    candidate.Duration = 0;
    // The list has one item per participant's copy, so a note shared by two people is read from
    // each owner's folder and handed to AddEntry twice.
    candidate.Text = ReadDayNoteText(site, files, day.Owner, shown, day.EntryId.Text);
    AddEntry(site, files, table, candidate);
  }
  // The bounds are the first and last index. The size is cast to int before the subtraction so
  // that an empty table gives -1 and not a huge unsigned value.
  SortEntries(table, 0, static_cast<int>(table.size()) - 1);
  return table;
}
