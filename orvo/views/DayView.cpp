/*
 * Loads shown days in two passes, so that the texts and participants they need can be read in one
 * batch. The first pass fills the slot lists and day notes of each day and collects the file
 * paths; the span files are added and the whole list goes to ReadAhead. The second pass builds the
 * models through the same FileCache. AddShownFiles and SlotEntries both take the first copy of an
 * entry and both get its path from EntryTextPath, so a change to one must be made in the other.
 */
#include "orvo/views/DayView.h"

#include <algorithm>

#include "orvo/store/DayNotes.h"
#include "orvo/store/Loading.h"
#include "orvo/store/Sort.h"
#include "orvo/store/StoreLayout.h"
#include "orvo/views/SpanView.h"

namespace {

// The path depends on the kind of entry: an appointment may need its extension, which says where
// it really begins, while a timed note is found by the shown day and slot alone. Other kinds have
// no text path.
std::optional<std::string> EntryTextPath(const SiteConfig& site, const SlotEntry& node, const Date& shown,
                                         int32_t daySlot) {
  if (node.Kind == EntryKind::Appointment)
    return AppointmentTextPath(site, node.Owner, shown, daySlot, node.Extension ? &*node.Extension : nullptr,
                               node.EntryId.Text);
  if (node.Kind == EntryKind::TimedNote) return TimedNoteTextPath(site, node.Owner, shown, daySlot, node.EntryId.Text);
  return std::nullopt;
}

std::string EntryText(const SiteConfig& site, FileCache& files, const SlotEntry& node, const Date& shown,
                      int32_t daySlot) {
  const auto path = EntryTextPath(site, node, shown, daySlot);
  // A kind without a path and a text that cannot be read both give an empty text, so the entry is
  // still listed.
  return path ? files.ReadJoinedText(*path).value_or("") : "";
}

bool TableHolds(const EntryTable& table, int32_t entryId) {
  for (const EntryRow& entry : table)
    if (entry.EntryId.Value == entryId) return true;
  return false;
}

DayModel LoadReadDay(const SiteConfig& site, FileCache& files, const Date& date, const SlotLists& slots,
                     const DayItemList& dayNotes, const std::vector<StoredSpan>& spans) {
  DayModel day;
  day.Date = date;
  day.DayNotes = DayNoteEntries(site, files, dayNotes, date);
  day.Spans = SpanEntries(site, files, spans, date);
  for (int32_t slot = 0; slot < static_cast<int32_t>(slots.size()); ++slot) {
    const SlotList& list = slots[static_cast<size_t>(slot)];
    // The slot number is stored with its entries because empty quarter hours are left out, so a
    // position in Times does not tell the time.
    if (!list.empty()) day.Times.push_back({slot, SlotEntries(site, files, list, date, slot)});
  }
  return day;
}

}  // namespace

void AddShownFiles(const SiteConfig& site, const Date& date, const SlotLists& slots, const DayItemList& dayNotes,
                   std::vector<std::string>& paths, size_t groupsWhile) {
  // Each group (the day notes, then each quarter hour) counts its distinct entries.
  std::vector<int32_t> taken;
  // Returns true only the first time an id is seen since taken was last cleared.
  const auto takeOnce = [&taken](int32_t entryId) {
    if (std::find(taken.begin(), taken.end(), entryId) != taken.end()) return false;
    taken.push_back(entryId);
    return true;
  };
  for (const DayItem& note : dayNotes) {
    if (note.Kind != DayItemKind::DayNote) continue;
    // Every day note's text is read, its copies in other diaries too.
    if (auto path = DayNoteTextPath(site, note.Owner, date, note.EntryId.Text)) paths.push_back(std::move(*path));
    paths.push_back(ParticipantsFilePath(site.DiaryPath, note.EntryId.Text));
    takeOnce(note.EntryId.Value);
  }
  // The limit is tested before each quarter hour, never inside one. With groupsWhile 3 and two
  // distinct day notes, a quarter hour holding four entries is still taken whole, which makes the
  // count 6 and ends the loop.
  size_t count = taken.size();
  for (int32_t slot = 0; slot < static_cast<int32_t>(slots.size()) && count < groupsWhile; ++slot) {
    // Cleared for each quarter hour, so the same id in two quarter hours counts twice.
    taken.clear();
    // The first copy of an entry in a quarter hour stands for it, as in SlotEntries.
    for (const SlotEntry& node : slots[static_cast<size_t>(slot)]) {
      if (!takeOnce(node.EntryId.Value)) continue;
      if (auto path = EntryTextPath(site, node, date, slot)) paths.push_back(std::move(*path));
      paths.push_back(ParticipantsFilePath(site.DiaryPath, node.EntryId.Text));
    }
    count += taken.size();
  }
}

EntryTable SlotEntries(const SiteConfig& site, FileCache& files, const SlotList& list, const Date& shown,
                       int32_t slot) {
  EntryTable table;
  for (const SlotEntry& node : list) {
    // An entry that several shown diaries share is listed once; its text is the same.
    if (TableHolds(table, node.EntryId.Value)) continue;
    EntryRow candidate;
    candidate.Kind = node.Kind;
    candidate.EntryId = node.EntryId;
    candidate.Day = shown;
    candidate.Slot = slot;
    candidate.Duration = node.Duration;
    candidate.Extension = node.Extension;
    // The text is read only after the check for a repeated id, so a further copy costs no file
    // access.
    candidate.Text = EntryText(site, files, node, shown, slot);
    AddEntry(site, files, table, candidate);
  }
  // The bounds are the first and last index, so an empty table is skipped rather than passed as
  // the range 0 to -1.
  if (!table.empty()) SortEntries(table, 0, static_cast<int>(table.size()) - 1);
  return table;
}

Date WeekDay(const Date& firstDay, int index) {
  Date day = firstDay;
  StepForward(day, index);
  return day;
}

std::vector<DayModel> LoadDays(const SiteConfig& site, FileCache& files, const Date& firstDay, int count,
                               const IdList& userIdList, const IdList& groupIdList) {
  std::vector<SlotLists> slots(static_cast<size_t>(count));
  std::vector<DayItemList> dayNotes(static_cast<size_t>(count));
  std::vector<std::string> paths;
  for (int index = 0; index < count; ++index) {
    const size_t at = static_cast<size_t>(index);
    const Date date = WeekDay(firstDay, index);
    ClearSlotLists(slots[at]);
    LoadDayEntries(site, files, slots[at], date, userIdList, groupIdList);
    ClearDayList(dayNotes[at]);
    LoadDayNotes(site, files, dayNotes[at], date, userIdList, groupIdList);
    AddShownFiles(site, date, slots[at], dayNotes[at], paths);
  }
  // Spans are loaded once for the whole range, whose last day is count - 1 steps on: seven days
  // from a Monday end on the Sunday.
  const std::vector<StoredSpan> spans =
      LoadShownSpans(site, files, userIdList, groupIdList, firstDay, WeekDay(firstDay, count - 1));
  AddSpanFiles(site, spans, paths);
  // Must come after the last path is added and before the first LoadReadDay, which asks the same
  // cache for these files.
  files.ReadAhead(paths);
  std::vector<DayModel> days;
  for (int index = 0; index < count; ++index)
    days.push_back(LoadReadDay(site, files, WeekDay(firstDay, index), slots[static_cast<size_t>(index)],
                               dayNotes[static_cast<size_t>(index)], spans));
  return days;
}

WeekModel LoadWeek(const SiteConfig& site, FileCache& files, const Date& firstDay, const IdList& userIdList,
                   const IdList& groupIdList) {
  std::vector<DayModel> days = LoadDays(site, files, firstDay, 7, userIdList, groupIdList);
  WeekModel week;
  // The move does not check the size of the array, so the count passed above must not exceed the
  // seven days of WeekModel.
  std::move(days.begin(), days.end(), week.Days.begin());
  return week;
}
