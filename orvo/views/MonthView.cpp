#include "orvo/views/MonthView.h"

#include <algorithm>

#include "orvo/store/DayNotes.h"
#include "orvo/store/Loading.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/views/DayView.h"
#include "orvo/views/Names.h"
#include "orvo/views/SpanView.h"

namespace {

// Takes the entries of one group (a day's notes or one quarter hour) into the cell:
// as many as there is room for, the rest counted.
void TakeEntries(CellEntries& cell, EntryTable table) {
  for (EntryRow& entry : table) {
    if (cell.Shown.size() < EntriesPerCell) {
      cell.Shown.push_back(std::move(entry));
    } else {
      ++cell.More;
    }
  }
}

// Distinct entries of one quarter hour, counted without reading their files.
size_t DistinctEntries(const SlotList& list) {
  std::vector<int32_t> ids;
  for (const SlotEntry& node : list)
    if (std::find(ids.begin(), ids.end(), node.EntryId.Value) == ids.end()) ids.push_back(node.EntryId.Value);
  return ids.size();
}

// What the store holds for one day of the month, before any text is read.
struct LoadedDay {
  Date Day;
  SlotLists Slots;
  DayItemList Notes;
};

LoadedDay LoadMonthDay(const SiteConfig& site, FileCache& files, const Date& day, const MonthModel& month) {
  LoadedDay loaded{day, {}, {}};
  ClearSlotLists(loaded.Slots);
  LoadDayEntries(site, files, loaded.Slots, day, month.UserIdList, month.GroupIdList);
  ClearDayList(loaded.Notes);
  LoadDayNotes(site, files, loaded.Notes, day, month.UserIdList, month.GroupIdList);
  return loaded;
}

CellEntries LoadCellEntries(const SiteConfig& site, FileCache& files, const LoadedDay& loaded,
                            const std::vector<StoredSpan>& spans) {
  const Date& day = loaded.Day;
  const SlotLists& slots = loaded.Slots;
  const DayItemList& notes = loaded.Notes;
  CellEntries cell;
  TakeEntries(cell, DayNoteEntries(site, files, notes, day));
  TakeEntries(cell, SpanEntries(site, files, spans, day));
  for (int32_t slot = 0; slot < static_cast<int32_t>(slots.size()); ++slot) {
    const SlotList& list = slots[static_cast<size_t>(slot)];
    if (list.empty()) continue;
    // Texts and participants are read only for the entries the cell shows.
    if (cell.Shown.size() < EntriesPerCell) {
      TakeEntries(cell, SlotEntries(site, files, list, day, slot));
    } else {
      cell.More += DistinctEntries(list);
    }
  }
  return cell;
}

// Whose an entry is, short: users by their first name, groups by their name.
std::string Whose(const SiteConfig& site, FileCache& files, const EntryRow& entry) {
  std::string whose;
  // Users, then groups, each in the participants file's order.
  for (const bool users : {true, false}) {
    for (const int32_t id : entry.Participants) {
      if (id == 0 || (id > 0) != users) continue;
      std::string name = ParticipantName(site, files, id);
      if (id > 0) name = name.substr(0, name.find(' '));
      if (!name.empty()) whose += (whose.empty() ? "" : ", ") + name;
    }
  }
  return whose;
}

// More than one diary shown: each entry says whose it is.
bool SeveralDiaries(const MonthModel& month) {
  return month.UserIdList.Items().size() + month.GroupIdList.Items().size() > 1;
}

}  // namespace

MonthModel BuildMonth(const SentDate& date, int32_t firstWeekday, int32_t endCell, const IdList& userIdList,
                      const IdList& groupIdList, const Date& today) {
  MonthModel month;
  month.Date = date;
  month.FirstWeekday = firstWeekday;
  month.EndCell = endCell;
  month.UserIdList = userIdList;
  month.GroupIdList = groupIdList;
  // A year the request wrote in another form (a leading zero) marks no day.
  const bool currentMonth = date.YearText == YearText(today) && date.Value.Month == today.Month;
  for (int32_t cell = firstWeekday; cell < endCell && cell <= MonthGridCells; ++cell) {
    MonthCell& shown = month.Cells[static_cast<size_t>(cell - 1)];
    shown.Day = cell - firstWeekday + 1;
    shown.Today = currentMonth && today.Day == shown.Day;
  }
  return month;
}

std::vector<CellEntries> LoadMonthEntries(const SiteConfig& site, FileCache& files, const MonthModel& month) {
  const Date& first = month.Date.Value;
  const int32_t days = MonthLength(first.Year, first.Month);
  std::vector<LoadedDay> loaded;
  std::vector<std::string> paths;
  const std::vector<StoredSpan> spans =
      LoadShownSpans(site, files, month.UserIdList, month.GroupIdList, first, {first.Year, first.Month, days});
  AddSpanFiles(site, spans, paths);
  for (int32_t day = 1; day <= days; ++day) {
    loaded.push_back(LoadMonthDay(site, files, {first.Year, first.Month, day}, month));
    AddShownFiles(site, loaded.back().Day, loaded.back().Slots, loaded.back().Notes, paths, EntriesPerCell);
  }
  files.ReadAhead(paths);
  std::vector<CellEntries> entries;
  const bool several = SeveralDiaries(month);
  for (const LoadedDay& day : loaded) {
    entries.push_back(LoadCellEntries(site, files, day, spans));
    if (several)
      for (const EntryRow& entry : entries.back().Shown) entries.back().Whose.push_back(Whose(site, files, entry));
  }
  return entries;
}
