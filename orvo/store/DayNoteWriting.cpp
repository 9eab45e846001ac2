// Writing and removing one participant's copy of a day note.
#include "orvo/request/Context.h"
#include "base/Errors.h"
#include "orvo/store/DayNotes.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/store/StoreLayout.h"
#include "orvo/store/Writing.h"

namespace {

const GeneralNoteChange& Action() {
  if (!VavData.GeneralNoteActionData) throw DiaryError("No day note action record for this request");
  return *VavData.GeneralNoteActionData;
}

}  // namespace

void WriteDayNote(const SiteConfig& site, int32_t participantId) {
  const GeneralNoteChange& action = Action();
  const auto dayIndex = DayIndexOf(action.Date);
  if (!dayIndex) throw DiaryError("Day note date out of range");
  WriteFileAtomic(ParticipantFolder(site.DiaryPath, participantId) +
                      DayNoteFileName(NumberText(action.Date.Year.Value), *dayIndex, action.EntryId.Text),
                  action.Entry);
}

std::optional<std::string> OldDayNotePath(const SiteConfig& site, int32_t participantId) {
  const GeneralNoteChange& action = Action();
  const auto dayIndex = DayIndexOf(action.OldDate);
  if (!dayIndex) return std::nullopt;
  return ParticipantFolder(site.DiaryPath, participantId) +
         DayNoteFileName(NumberText(action.OldDate.Year.Value), *dayIndex, NumberText(action.EntryIdOld.Value));
}

void RemoveDayNote(const SiteConfig& site, int32_t participantId) {
  if (!StillListed(participantId)) return;
  const GeneralNoteChange& action = Action();
  const std::string oldIdText = NumberText(action.EntryIdOld.Value);
  if (const auto path = OldDayNotePath(site, participantId)) RemoveFile(*path);
  // The participants file of a day note stays, empty, when its last copy goes.
  DropParticipantWithoutCopy(site, oldIdText, participantId, true);
}
