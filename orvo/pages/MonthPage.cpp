// The month page, filled from its model (views/MonthView.h): the 42 cells of the grid
// with their days, and the first entries of each day. The template's cells
// are alike and told apart only by the order in which their "***DAY_OF_MONTH***"
// placeholders are replaced, so the filling walks the cells in that order.
#include "orvo/pages/MonthPage.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "base/Legacy.h"
#include "orvo/pages/Template.h"
#include "orvo/views/Names.h"
#include "orvo/pages/EntryLinks.h"
#include "orvo/pages/DayPage.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/calendar/Dates.h"

namespace {

// The calendar's first year: the previous-year link stops there.
constexpr int32_t FirstYear = 1990;
// The opening of an entry's text that a cell shows, in bytes.
constexpr size_t FirstWordsLength = 24;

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

std::string EntryItem(const EntryLinkFrame& links, const EntryRow& entry, const std::string& whose) {
  const char* kindClass = entry.Kind == EntryKind::Appointment ? "appointment"
                          : entry.Kind == EntryKind::TimedNote ? "timed-note"
                          : entry.Kind == EntryKind::DayNote   ? "day-note"
                          : entry.Kind == EntryKind::Away      ? "span away"
                                                               : "span all-day";
  const bool span = entry.Kind == EntryKind::Away || entry.Kind == EntryKind::AllDay;
  std::string item = std::string("<li class=\"") + kindClass + "\">" + BuildEntryLink(links, entry);
  // A day note belongs to the whole day: no time.
  // A span names who and what; a day note belongs to the whole day: no time.
  if (span) return item + "<b>" + SpanLabel(entry) + ":</b> " + PageText(FirstWords(entry.Names)) + "</A></li>";
  if (entry.Kind != EntryKind::DayNote) item += "<span class=\"time\">" + SlotTimeText(entry.Slot) + "</span> ";
  if (!whose.empty()) item += "<span class=\"whose\">" + PageText(whose) + ":</span> ";
  return item + PageText(FirstWords(entry.Text)) + "</A></li>";
}

// Leads where a click on the day leads: its day page with the shown diaries.
std::string MoreItem(const SiteConfig& site, const Viewer& viewer, size_t more, const Date& day,
                     const MonthModel& month) {
  const std::string query = "view=Day&amp;day=" + UrlArgument(DayText(day)) +
                            "&amp;month=" + UrlArgument(MonthText(day)) + "&amp;year=" + UrlArgument(YearText(day)) +
                            "&amp;userid=" + UrlArgument(viewer.IdText) +
                            "&amp;useridlist=" + UrlArgument(month.UserIdList.Text()) +
                            "&amp;groupidlist=" + UrlArgument(month.GroupIdList.Text());
  return "<li class=\"more\"><a href=\"" + OrvoPathValue(site) + "?" + query + "\">+" +
         NumberText(static_cast<int64_t>(more)) + " more<span class=\"visually-hidden\"> on " +
         PageText(DayText(day) + " " + MonthText(day)) + "</span></a></li>";
}

std::string DayEntriesValue(const SiteConfig& site, const Viewer& viewer, const MonthPageModel& page,
                            const CellEntries& entries, int32_t day) {
  const MonthModel& month = page.Month;
  if (entries.Shown.empty()) return "";
  std::string list = "<ul class=\"day-entries\">";
  // From the month a saved entry returns to its day, where a click on the day leads.
  EntryLinkFrame links{site.ScriptUrl, viewer.IdText, "Day", month.UserIdList.Text(), month.GroupIdList.Text()};
  links.Series = page.Series;
  for (size_t index = 0; index < entries.Shown.size(); ++index)
    list += EntryItem(links, entries.Shown[index], entries.Whose.empty() ? std::string() : entries.Whose[index]);
  if (entries.More > 0)
    list += MoreItem(site, viewer, entries.More, {month.Date.Value.Year, month.Date.Value.Month, day}, month);
  return list + "</ul>";
}

// The first day of the month before or after the shown one.
Date MonthStep(const Date& shown, int32_t step) {
  Date date{shown.Year, shown.Month + step, 1};
  if (date.Month < 1) {
    date.Month = 12;
    --date.Year;
  } else if (date.Month > 12) {
    date.Month = 1;
    ++date.Year;
  }
  return date;
}

// Where the filling stands in the grid: the number of the next cell a
// "***DAY_OF_MONTH***" numbers, and whether a week row is being commented out.
struct GridFill {
  const SiteConfig& Site;
  const Viewer& Reader;
  const MonthPageModel& Page;
  const MonthModel& Month = Page.Month;
  FillOrderValue<int32_t> NextCell{1};
  bool WeekHidden = false;

  // Cells beyond the grid lie outside the month, as the template may hold more.
  const MonthCell& Cell(int32_t number) const {
    static const MonthCell Outside;
    if (number < 1 || number > MonthGridCells) return Outside;
    return Month.Cells[static_cast<size_t>(number - 1)];
  }
  const MonthCell& Next() const { return Cell(NextCell.Current()); }
  const MonthCell& Last() const { return Cell(NextCell.Current() - 1); }

  std::string DayOfMonth() {
    const MonthCell& cell = Next();
    NextCell.MoveTo(NextCell.Current() + 1);
    return cell.Day == 0 ? "" : NumberText(cell.Day);
  }

  // The day of the row's Monday, or 1 for a first row that starts before the month.
  std::string DayInWeek() const {
    if (WeekHidden) return "";
    const int32_t offset = NextCell.Current() - Month.FirstWeekday;
    return offset > 0 ? NumberText(offset + 1) : "1";
  }

  // The ISO week of the row's Monday (which may lie in the month before).
  std::string WeekNumber() const {
    if (WeekHidden) return "";
    Date monday = Month.Date.Value;
    monday.Day = 1;
    const int32_t offset = NextCell.Current() - Month.FirstWeekday;
    if (offset >= 0) StepForward(monday, offset);
    else StepBack(monday, -offset);
    return NumberText(IsoWeekNumber(monday));
  }

  // A row whose first cell lies after the month's last day is commented out whole.
  std::string StartWeekComment() {
    WeekHidden = NextCell.Current() >= Month.EndCell;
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
  std::string DayEntries() {
    const MonthCell& cell = Last();
    if (cell.Day == 0) return "";
    return DayEntriesValue(Site, Reader, Page, Page.Entries[static_cast<size_t>(cell.Day - 1)], cell.Day);
  }
};

}  // namespace

Answer WriteMonthPage(const SiteConfig& site, FileCache& files, const Viewer& viewer, const MonthPageModel& page) {
  const MonthModel& month = page.Month;
  GridFill fill{site, viewer, page};
  const SentDate& shown = month.Date;
  const Date previousMonth = MonthStep(shown.Value, -1);
  const Date nextMonth = MonthStep(shown.Value, 1);
  const int32_t year = shown.Value.Year;
  return WritePage(site, files, viewer, "monthtemplate.htm", "month.htm",
            {
                Placeholder("***PREVIOUS_MONTH(MONTH)***", [&] { return MonthText(previousMonth); }),
                Placeholder("***PREVIOUS_MONTH(YEAR)***", [&] { return YearText(previousMonth); }),
                Placeholder("***NEXT_MONTH(MONTH)***", [&] { return MonthText(nextMonth); }),
                Placeholder("***NEXT_MONTH(YEAR)***", [&] { return YearText(nextMonth); }),
                Placeholder("***MONTH+YEAR***",
                            [&] { return PageText(MonthText(shown.Value) + " " + shown.YearText); }),
                Placeholder("***YEAR***", [&] { return PageText(shown.YearText); }),
                Placeholder("***PREVIOUS_YEAR***", [&] { return NumberText(year > FirstYear ? year - 1 : year); }),
                Placeholder("***NEXT_YEAR***", [&] { return NumberText(static_cast<int64_t>(year) + 1); }),
                Placeholder("***MONTH***", [&] { return PageText(MonthText(shown.Value)); }),
                Placeholder("***DAY_OF_MONTH***", [&] { return fill.DayOfMonth(); }),
                Placeholder("***DAY_IN_WEEK***", [&] { return fill.DayInWeek(); }),
                Placeholder("***WEEK_NUMBER***", [&] { return fill.WeekNumber(); }),
                Placeholder("***START_WEEK_COMMENT***", [&] { return fill.StartWeekComment(); }),
                Placeholder("***END_WEEK_COMMENT***", [&] { return fill.EndWeekComment(); }),
                Placeholder("***START_DAY_COMMENT***", [&] { return fill.StartDayComment(); }),
                Placeholder("***END_DAY_COMMENT***", [&] { return fill.EndDayComment(); }),
                Placeholder("***USER_NAME***", [&] { return PageText(PersonName(viewer.Name)); }),
                Placeholder("***USER_ID***", [&] { return UserIdValueOf(viewer); }),
                Placeholder("***USER_ID_LIST***", [&] { return PageText(month.UserIdList.Text()); }),
                Placeholder("***GROUP_ID_LIST***", [&] { return PageText(month.GroupIdList.Text()); }),
                Placeholder("***ORVO_PATH***", [&site] { return OrvoPathValue(site); }),
                Placeholder("***METHOD***", [&] { return MethodValueOf(viewer); }),
                Placeholder("***COLOUR***", [&] { return fill.Colour(); }),
                // Describes the cell the last "***DAY_OF_MONTH***" numbered.
                Placeholder("***DAY_ENTRIES***", [&] { return fill.DayEntries(); }),
            });
}
