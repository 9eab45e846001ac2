#include "orvo/pages/WeekPage.h"

#include "orvo/pages/Template.h"

namespace {

std::string WeekSpan(const WeekPageModel& page) {
  const TextDate& first = page.FirstDay;
  const TextDate& last = page.LastDay;
  std::string span = first.Day.Text;
  if (first.Month.Text != last.Month.Text) span += " " + first.Month.Text;
  if (first.Year.Text != last.Year.Text) span += " " + first.Year.Text;
  span += " - " + last.Day.Text + " " + last.Month.Text + " " + last.Year.Text;
  return PageText(span);
}

bool TodayInWeek(const WeekPageModel& page) {
  const TextDate& today = page.Frame.Today;
  for (const DayModel& day : page.Week.Days) {
    const TextDate& date = day.Date;
    if (date.Year.Text == today.Year.Text && date.Month.Text == today.Month.Text && date.Day.Text == today.Day.Text)
      return true;
  }
  return false;
}

const DayModel& Day(const WeekPageModel& page, int n) { return page.Week.Days[static_cast<size_t>(n - 1)]; }

// "***WHOLE_YEAR***" and "***WHOLE_MONTH***" name the day whose cell was filled last:
// the day of the last "***DAY_DATAn***", "***TIME_DATAn***" or "***COLOURn***" replaced,
// and the Monday after the week before any of them.
struct WholeMonth {
  const WeekPageModel& Page;
  TextDate Shown = WeekDay(Page.FirstDay, 7);

  const DayModel& Cell(int n) {
    Shown = Day(Page, n).Date;
    return Day(Page, n);
  }
};

}  // namespace

Answer WriteWeekPage(const SiteConfig& site, const Viewer& viewer, const WeekPageModel& page) {
  const CalendarFrame& frame = page.Frame;
  // Today's part when today lies in the week, else the first day's.
  const bool todayInWeek = TodayInWeek(page);
  const auto current = [&](const TextNumber TextDate::*part) {
    return [&, part] { return PageText((todayInWeek ? frame.Today.*part : page.FirstDay.*part).Text); };
  };
  WholeMonth whole{page};
  std::vector<PlaceholderStep> placeholders = {Placeholder("***DAY+MONTH+YEAR***", [&] { return WeekSpan(page); })};
  AddDatePartPlaceholders(placeholders, "PREVIOUS_WEEK", page.PreviousWeek);
  AddDatePartPlaceholders(placeholders, "NEXT_WEEK", page.NextWeek);
  placeholders.insert(
      placeholders.end(),
      {Placeholder("***WHOLE_YEAR***", [&] { return PageText(whole.Shown.Year.Text); }),
       Placeholder("***WHOLE_MONTH***", [&] { return PageText(whole.Shown.Month.Text); }),
       Placeholder("***CURRENT_DAY***", current(&TextDate::Day)),
       Placeholder("***CURRENT_MONTH***", current(&TextDate::Month)),
       Placeholder("***CURRENT_YEAR***", current(&TextDate::Year)),
       NumberedPlaceholders("***YEAR", "***", [&](int n) { return Day(page, n).Date.Year.Text; }),
       NumberedPlaceholders("***MONTH", "***", [&](int n) { return Day(page, n).Date.Month.Text; }),
       NumberedPlaceholders("***DAY", "***", [&](int n) { return Day(page, n).Date.Day.Text; })});
  AddPathPlaceholders(site, viewer, placeholders, frame);
  placeholders.push_back(
      Placeholder("***NAMES***", [&] { return BuildNames(site, frame.UserIdList, frame.GroupIdList); }));
  AddViewerPlaceholders(site, viewer, placeholders, frame);
  const EntryLinkFrame links = LinksOf(site, viewer, "Week", frame.UserIdList, frame.GroupIdList);
  placeholders.insert(
      placeholders.end(),
      {NumberedPlaceholders("***DAY_DATA", "***", [&](int n) { return RemindersHtml(links, whole.Cell(n).DayNotes); }),
       NumberedPlaceholders("***TIME_DATA", "***", [&](int n) { return TimeListHtml(links, whole.Cell(n)); }),
       NumberedPlaceholders("***COLOUR", "***", [&](int n) { return DayColour(whole.Cell(n).Date, frame.Today); })});
  return WritePage(site, viewer, "weektemplate.htm", "week.htm", placeholders);
}
