// The month page. Its model, the 42 cells of the grid with their days and first
// entries, is built first; the template is then filled from it. The template's cells
// are alike and told apart only by the order in which their "***DAY_OF_MONTH***"
// placeholders are replaced, so the filling walks the cells in that order.
#include "orvo/pages/MonthPage.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "orvo/pages/Names.h"
#include "orvo/pages/Template.h"
#include "orvo/request/Context.h"
#include "base/Errors.h"
#include "orvo/store/DayNotes.h"
#include "orvo/store/EntryLinks.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/store/Loading.h"
#include "orvo/calendar/Dates.h"
#include "orvo/pages/DayPage.h"

namespace {

// The calendar's first year: the previous-year link stops there.
constexpr int32_t FirstYear = 1990;
// Six week rows of seven days hold every month.
constexpr int32_t GridCells = 42;
// A day cell lists this many entries, then how many more there are.
constexpr size_t EntriesPerCell = 3;
// The opening of an entry's text that a cell shows, in bytes.
constexpr size_t FirstWordsLength = 24;

struct MonthCell {
  int32_t Day = 0;  // day of the month; 0 outside the month
  bool Today = false;
};

// What a day cell lists: its first entries in the order of the day page (day notes,
// then by time), and how many more the day holds.
struct CellEntries {
  EntryTable Shown;
  size_t More = 0;
};

struct MonthModel {
  const MonthViewRequest* Record = nullptr;
  std::array<MonthCell, GridCells> Cells{};
  // By day of the month - 1. Loaded for the whole month the first time the template
  // asks for a cell's entries, so a template without them reads nothing of the store.
  std::optional<std::vector<CellEntries>> Entries;
};

const MonthViewRequest& Record() {
  if (!VavData.MonthViewData) throw DiaryError("No request record for the month page");
  return *VavData.MonthViewData;
}

MonthModel BuildModel(const MonthViewRequest& record) {
  MonthModel model;
  model.Record = &record;
  std::string year = "Current", month = "Current", day = "Current";
  ResolveCurrent(year, month, day);
  const bool currentMonth = year == record.Date.Year.Text && month == record.Date.Month.Text;
  for (int32_t cell = record.FirstWeekday; cell < record.EndCell && cell <= GridCells; ++cell) {
    MonthCell& shown = model.Cells[static_cast<size_t>(cell - 1)];
    shown.Day = cell - record.FirstWeekday + 1;
    shown.Today = currentMonth && day == NumberText(shown.Day);
  }
  return model;
}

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

CellEntries LoadCellEntries(const SiteConfig& site, const TextDate& day, const MonthViewRequest& record) {
  SlotLists slots;
  ClearSlotLists(slots);
  LoadDayEntries(site, slots, day, record.UserIdList, record.GroupIdList);
  DayItemList notes;
  ClearDayList(notes);
  LoadDayNotes(site, notes, day, record.UserIdList, record.GroupIdList);

  CellEntries cell;
  TakeEntries(cell, DayNoteEntries(site, notes, day));
  for (int32_t slot = 0; slot < static_cast<int32_t>(slots.size()); ++slot) {
    const SlotList& list = slots[static_cast<size_t>(slot)];
    if (list.empty()) continue;
    // Texts and participants are read only for the entries the cell shows.
    if (cell.Shown.size() < EntriesPerCell) {
      TakeEntries(cell, SlotEntries(site, list, day, slot));
    } else {
      cell.More += DistinctEntries(list);
    }
  }
  FreeSlotLists(slots);
  FreeDayList(notes);
  return cell;
}

const std::vector<CellEntries>& MonthEntries(const SiteConfig& site, MonthModel& model) {
  if (!model.Entries) {
    const MonthViewRequest& record = *model.Record;
    const int32_t days = MonthLength(record.Date.Year.Value, record.Date.Month.Value);
    std::vector<CellEntries> entries;
    for (int32_t day = 1; day <= days; ++day)
      entries.push_back(LoadCellEntries(site, MakeDate(record.Date.Year.Value, record.Date.Month.Value, day), record));
    model.Entries = std::move(entries);
  }
  return *model.Entries;
}

// The opening of an entry's text: its first line that holds more than blanks, cut
// after a whole word when long; an ellipsis alone when there is no such line, so that
// the link always has a name.
std::string FirstWords(const std::string& text) {
  const std::string Ellipsis = "\xE2\x80\xA6";
  std::string line;
  for (size_t from = 0; from <= text.size();) {
    const size_t end = std::min(text.find("<BR>", from), text.size());
    line = text.substr(from, end - from);
    if (line.find_first_not_of(' ') != std::string::npos) break;
    line.clear();
    from = end + 4;
  }
  if (line.empty()) return Ellipsis;
  if (line.size() <= FirstWordsLength) return line;
  size_t cut = line.rfind(' ', FirstWordsLength);
  if (cut == std::string::npos || cut == 0) {
    cut = FirstWordsLength;
    // Never inside a character of several bytes.
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  }
  return line.substr(0, cut) + Ellipsis;
}

std::string EntryItem(const SiteConfig& site, const EntryRow& entry) {
  static const char* const Classes[] = {"", "appointment", "timed-note", "day-note"};
  const char* kindClass = entry.Kind >= 1 && entry.Kind <= 3 ? Classes[entry.Kind] : "";
  std::string item = std::string("<li class=\"") + kindClass + "\">" + BuildEntryLink(site.ScriptUrl, entry);
  // A day note belongs to the whole day: no time.
  if (entry.Kind != 3) item += "<span class=\"time\">" + SlotTimeText(entry.Slot) + "</span> ";
  return item + PageText(FirstWords(entry.Text)) + "</A></li>";
}

// Leads where a click on the day leads: its day page with the shown diaries.
std::string MoreItem(const SiteConfig& site, size_t more, const TextDate& day, const MonthViewRequest& record) {
  const std::string query = "view=Day&amp;day=" + UrlArgument(day.Day.Text) +
                            "&amp;month=" + UrlArgument(day.Month.Text) + "&amp;year=" + UrlArgument(day.Year.Text) +
                            "&amp;userid=" + UrlArgument(VavData.UserIdText) +
                            "&amp;useridlist=" + UrlArgument(record.UserIdList) +
                            "&amp;groupidlist=" + UrlArgument(record.GroupIdList);
  return "<li class=\"more\"><a href=\"" + OrvoPathValue(site) + "?" + query + "\">+" +
         NumberText(static_cast<int64_t>(more)) + " more<span class=\"visually-hidden\"> on " +
         PageText(day.Day.Text + " " + day.Month.Text) + "</span></a></li>";
}

std::string DayEntriesValue(const SiteConfig& site, MonthModel& model, const MonthCell& cell) {
  if (cell.Day == 0) return "";
  const CellEntries& entries = MonthEntries(site, model)[static_cast<size_t>(cell.Day - 1)];
  if (entries.Shown.empty()) return "";
  const MonthViewRequest& record = *model.Record;
  std::string list = "<ul class=\"day-entries\">";
  for (const EntryRow& entry : entries.Shown) list += EntryItem(site, entry);
  if (entries.More > 0)
    list += MoreItem(site, entries.More, MakeDate(record.Date.Year.Value, record.Date.Month.Value, cell.Day), record);
  return list + "</ul>";
}

// The month before or after the shown one: its name and its year.
TextDate MonthStep(const TextDate& shown, int32_t step) {
  int32_t month = MonthNumber(shown.Month.Text) + step;
  int64_t year = shown.Year.Value;
  if (month < 1) {
    month = 12;
    --year;
  } else if (month > 12) {
    month = 1;
    ++year;
  }
  TextDate date;
  MonthName(month, date.Month.Text);
  date.Year.Text = NumberText(year);
  return date;
}

// Where the filling stands in the grid: the number of the next cell a
// "***DAY_OF_MONTH***" numbers, and whether a week row is being commented out.
struct GridFill {
  MonthModel& Model;
  const SiteConfig& Site;
  int32_t NextCell = 1;
  bool WeekHidden = false;

  // Cells beyond the grid lie outside the month, as the template may hold more.
  const MonthCell& Cell(int32_t number) const {
    static const MonthCell Outside;
    if (number < 1 || number > GridCells) return Outside;
    return Model.Cells[static_cast<size_t>(number - 1)];
  }
  const MonthCell& Next() const { return Cell(NextCell); }
  const MonthCell& Last() const { return Cell(NextCell - 1); }
  int32_t EndCell() const { return Model.Record->EndCell; }
  int32_t FirstWeekday() const { return Model.Record->FirstWeekday; }

  std::string DayOfMonth() {
    const MonthCell& cell = Cell(NextCell++);
    return cell.Day == 0 ? "" : NumberText(cell.Day);
  }

  // The day of the row's Monday, or 1 for a first row that starts before the month.
  std::string DayInWeek() const {
    if (WeekHidden) return "";
    const int32_t offset = NextCell - FirstWeekday();
    return offset > 0 ? NumberText(offset + 1) : "1";
  }

  // A row whose first cell lies after the month's last day is commented out whole.
  std::string StartWeekComment() {
    WeekHidden = NextCell >= EndCell();
    return WeekHidden ? "<!---" : "";
  }

  std::string EndWeekComment() {
    if (!WeekHidden) return "";
    WeekHidden = false;
    return "--->";
  }

  std::string StartDayComment() const { return Next().Day == 0 && !WeekHidden ? "<!---" : ""; }
  std::string EndDayComment() const { return Last().Day == 0 && !WeekHidden ? "--->" : ""; }
  std::string Colour() const { return Next().Today ? "bgcolor=\"#FF9898\"" : ""; }
  std::string DayEntries() const { return DayEntriesValue(Site, Model, Last()); }
};

}  // namespace

void RenderMonthPage(const SiteConfig& site) {
  const MonthViewRequest& record = Record();
  MonthModel model = BuildModel(record);
  GridFill fill{model, site};
  const TextDate previousMonth = MonthStep(record.Date, -1);
  const TextDate nextMonth = MonthStep(record.Date, 1);
  const int32_t year = record.Date.Year.Value;
  WritePage(site, "monthtemplate.htm", "month.htm",
            {
                Placeholder("***PREVIOUS_MONTH(MONTH)***", [&] { return previousMonth.Month.Text; }),
                Placeholder("***PREVIOUS_MONTH(YEAR)***", [&] { return previousMonth.Year.Text; }),
                Placeholder("***NEXT_MONTH(MONTH)***", [&] { return nextMonth.Month.Text; }),
                Placeholder("***NEXT_MONTH(YEAR)***", [&] { return nextMonth.Year.Text; }),
                Placeholder("***MONTH+YEAR***",
                            [&] { return PageText(record.Date.Month.Text + " " + record.Date.Year.Text); }),
                Placeholder("***YEAR***", [&] { return PageText(record.Date.Year.Text); }),
                Placeholder("***PREVIOUS_YEAR***", [&] { return NumberText(year > FirstYear ? year - 1 : year); }),
                Placeholder("***NEXT_YEAR***", [&] { return NumberText(static_cast<int64_t>(year) + 1); }),
                Placeholder("***MONTH***", [&] { return PageText(record.Date.Month.Text); }),
                Placeholder("***DAY_OF_MONTH***", [&] { return fill.DayOfMonth(); }),
                Placeholder("***DAY_IN_WEEK***", [&] { return fill.DayInWeek(); }),
                Placeholder("***START_WEEK_COMMENT***", [&] { return fill.StartWeekComment(); }),
                Placeholder("***END_WEEK_COMMENT***", [&] { return fill.EndWeekComment(); }),
                Placeholder("***START_DAY_COMMENT***", [&] { return fill.StartDayComment(); }),
                Placeholder("***END_DAY_COMMENT***", [&] { return fill.EndDayComment(); }),
                Placeholder("***USER_NAME***", [] { return PageText(PersonName(VavData.UserName)); }),
                Placeholder("***USER_ID***", UserIdValue),
                Placeholder("***USER_ID_LIST***", [&] { return PageText(record.UserIdList); }),
                Placeholder("***GROUP_ID_LIST***", [&] { return PageText(record.GroupIdList); }),
                Placeholder("***ORVO_PATH***", [&site] { return OrvoPathValue(site); }),
                Placeholder("***METHOD***", MethodValue),
                Placeholder("***COLOUR***", [&] { return fill.Colour(); }),
                // Describes the cell the last "***DAY_OF_MONTH***" numbered.
                Placeholder("***DAY_ENTRIES***", [&] { return fill.DayEntries(); }),
            });
}
