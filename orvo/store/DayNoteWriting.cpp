// Writing and removing one participant's copy of a day note.
#include "base/Errors.h"
#include "orvo/store/DayNotes.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/StoreLayout.h"
#include "orvo/store/Writing.h"

std::optional<std::string> DayNotePath(const SiteConfig& site, int32_t participantId, const EntryPlace& place) {
  const auto dayIndex = LayoutDayIndex(place.Day.Month, place.Day.Day);
  if (!dayIndex) return std::nullopt;
  return ParticipantFolder(site.DiaryPath, participantId) +
         DayNoteFileName(NumberText(place.Day.Year), *dayIndex, place.EntryIdText);
}

void WriteDayNote(const SiteConfig& site, FileCache& files, int32_t participantId, const EntryPlace& place,
                  const std::string& text) {
  const auto path = DayNotePath(site, participantId, place);
  if (!path) throw DiaryError("Day note date out of range");
  files.WriteFileAtomic(*path, text, WriteStep::Texts);
}

void RemoveDayNote(const SiteConfig& site, FileCache& files, int32_t participantId, const EntryPlace& place) {
  if (const auto path = DayNotePath(site, participantId, place)) files.RemoveFile(*path);
  // The participants file of a day note stays, empty, when its last copy goes.
  DropParticipantWithoutCopy(site, files, place.EntryIdText, participantId, true);
}
