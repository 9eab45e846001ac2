#include "orvo/views/DayView.h"

#include "orvo/store/DayNotes.h"
#include "orvo/store/Loading.h"
#include "orvo/store/Sort.h"

namespace {

std::string EntryText(const SiteConfig& site, const SlotEntry& node, const Date& shown, int32_t daySlot) {
  if (node.Kind == EntryKind::Appointment)
    return ReadAppointmentText(site, node.Owner, shown, daySlot, node.Extension ? &*node.Extension : nullptr,
                               node.EntryId.Text);
  if (node.Kind == EntryKind::TimedNote) return ReadTimedNoteText(site, node.Owner, shown, daySlot, node.EntryId.Text);
  return "";
}

bool TableHolds(const EntryTable& table, int32_t entryId) {
  for (const EntryRow& entry : table)
    if (entry.EntryId.Value == entryId) return true;
  return false;
}

}  // namespace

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
    candidate.Text = EntryText(site, node, shown, slot);
    AddEntry(site, files, table, candidate);
  }
  if (!table.empty()) SortEntries(table, 0, static_cast<int>(table.size()) - 1);
  return table;
}

DayModel LoadDay(const SiteConfig& site, FileCache& files, const Date& date, const SlotLists& slots,
                 const DayItemList& dayNotes) {
  DayModel day;
  day.Date = date;
  day.DayNotes = DayNoteEntries(site, files, dayNotes, date);
  for (int32_t slot = 0; slot < static_cast<int32_t>(slots.size()); ++slot) {
    const SlotList& list = slots[static_cast<size_t>(slot)];
    if (!list.empty()) day.Times.push_back({slot, SlotEntries(site, files, list, date, slot)});
  }
  return day;
}

Date WeekDay(const Date& firstDay, int index) {
  Date day = firstDay;
  StepForward(day, index);
  return day;
}

WeekModel LoadWeek(const SiteConfig& site, FileCache& files, const Date& firstDay,
                   const std::array<SlotLists, 7>& slots, const std::array<DayItemList, 7>& dayNotes) {
  WeekModel week;
  for (size_t index = 0; index < week.Days.size(); ++index)
    week.Days[index] = LoadDay(site, files, WeekDay(firstDay, static_cast<int>(index)), slots[index], dayNotes[index]);
  return week;
}
