/*
 * Fills the week template from a prepared seven-day model and answers with the written page's
 * address. WriteWeekPage builds an ordered list of placeholder steps, whose values are computed
 * only as WritePage meets their names in the template. The cell steps share one WholeMonth, so
 * what the whole-month placeholders show depends on which cells were filled before them.
 */
#include "orvo/pages/WeekPage.h"

#include "base/Legacy.h"
#include "orvo/pages/Template.h"

namespace {

// The week's bounds repeat the request's texts when the request named one of them, so a
// year written another way shows on both sides.
std::string WeekSpan(const WeekPageModel& page) {
  const SentDate first = AsSent(page.FirstDay, page.Shown);
  const SentDate last = AsSent(page.LastDay, page.Shown);
  // Month and year join the left side only where the two ends differ: 29 December 2025 to 4
  // January 2026 shows both on each side, while 5 to 11 January 2026 shows them once, after the
  // dash.
  std::string span = first.DayText;
  if (page.FirstDay.Month != page.LastDay.Month) span += " " + MonthText(page.FirstDay);
  if (first.YearText != last.YearText) span += " " + first.YearText;
  span += " - " + last.DayText + " " + MonthText(page.LastDay) + " " + last.YearText;
  return PageText(span);
}

bool TodayInWeek(const WeekPageModel& page) {
  for (const DayModel& day : page.Week.Days)
    if (day.Date == page.Frame.Today) return true;
  return false;
}

// Takes n from 1 to 7, as NumberedPlaceholders hands it out, so n = 1 reads index 0 and Days must
// hold seven days.
const DayModel& Day(const WeekPageModel& page, int n) { return page.Week.Days[static_cast<size_t>(n - 1)]; }

// "***WHOLE_YEAR***" and "***WHOLE_MONTH***" name the day whose cell was filled last:
// the day of the last "***DAY_DATAn***", "***TIME_DATAn***" or "***COLOURn***" replaced,
// and the Monday after the week before any of them.
struct WholeMonth {
  const WeekPageModel& Page;
  // Reads Page while being initialised, so Page must stay declared above it.
  FillOrderValue<Date> Shown{WeekDay(Page.FirstDay, 7)};

  // Cell placeholders must fetch their day here and not through Day, or Shown would not follow the
  // filling.
  const DayModel& Cell(int n) {
    Shown.MoveTo(Day(Page, n).Date);
    return Day(Page, n);
  }
};

}  // namespace

Answer WriteWeekPage(const SiteConfig& site, FileCache& files, const Viewer& viewer, const WeekPageModel& page) {
  const CalendarFrame& frame = page.Frame;
  // Today's part when today lies in the week, else the first day's.
  const bool todayInWeek = TodayInWeek(page);
  const SentDate current = todayInWeek ? Sent(frame.Today) : AsSent(page.FirstDay, page.Shown);
  WholeMonth whole{page};
  std::vector<PlaceholderStep> placeholders = {
      Placeholder("***DAY+MONTH+YEAR***", [&] { return WeekSpan(page); }),
      Placeholder("***WEEK_NUMBER***", [&] { return NumberText(IsoWeekNumber(page.FirstDay)); })};
  AddDatePartPlaceholders(placeholders, "PREVIOUS_WEEK", Sent(page.PreviousWeek));
  AddDatePartPlaceholders(placeholders, "NEXT_WEEK", Sent(page.NextWeek));
  // These steps stand before the cell steps, so on a line holding both "***WHOLE_MONTH***" and
  // "***DAY_DATA1***" the month is filled first and reflects only cells of earlier lines.
  placeholders.insert(
      placeholders.end(),
      {Placeholder("***WHOLE_YEAR***", [&] { return PageText(YearText(whole.Shown.Current())); }),
       Placeholder("***WHOLE_MONTH***", [&] { return PageText(MonthText(whole.Shown.Current())); }),
       Placeholder("***CURRENT_DAY***", [&] { return PageText(current.DayText); }),
       Placeholder("***CURRENT_MONTH***", [&] { return PageText(MonthText(current.Value)); }),
       Placeholder("***CURRENT_YEAR***", [&] { return PageText(current.YearText); }),
       NumberedPlaceholders("***YEAR", "***", [&](int n) { return YearText(Day(page, n).Date); }),
       NumberedPlaceholders("***MONTH", "***", [&](int n) { return MonthText(Day(page, n).Date); }),
       NumberedPlaceholders("***DAY", "***", [&](int n) { return DayText(Day(page, n).Date); })});
  AddPathPlaceholders(site, viewer, placeholders, frame);
  placeholders.push_back(
      Placeholder("***NAMES***", [&] { return PageText(frame.Names); }));
  AddViewerPlaceholders(viewer, placeholders, frame);
  EntryLinkFrame links = LinksOf(site, viewer, "Week", frame.UserIdList, frame.GroupIdList);
  links.Series = frame.Series;
  placeholders.insert(
      placeholders.end(),
      {NumberedPlaceholders("***DAY_DATA", "***", [&](int n) {
                             const DayModel& day = whole.Cell(n);
                             return SpansHtml(links, day.Spans) + RemindersHtml(links, day.DayNotes);
                           }),
       NumberedPlaceholders("***TIME_DATA", "***", [&](int n) { return TimeListHtml(links, whole.Cell(n)); }),
       NumberedPlaceholders("***COLOUR", "***", [&](int n) { return DayColour(whole.Cell(n).Date == frame.Today); })});
  // The steps hold references to whole, links and current, which works because each value is
  // computed before this call returns. Without a template no value is computed and the answer is
  // error006.
  return WritePage(site, files, viewer, "weektemplate.htm", "week.htm", placeholders);
}
