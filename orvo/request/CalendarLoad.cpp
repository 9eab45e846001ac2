/*
 * Gathers what the day and week pages show before any page is written. A request's lists,
 * completed from the preferences, become a CalendarFrame; a page loader then reads the days for
 * the frame's users and groups, works out the neighbouring dates, fills in names, directory and
 * series, and moves the frame into the page model.
 */
#include "orvo/request/CalendarLoad.h"

#include <utility>

#include "orvo/store/Preferences.h"
#include "orvo/store/Series.h"
#include "orvo/views/DayView.h"
#include "orvo/views/Directory.h"

CalendarFrame FrameOf(const ShownLists& lists, int32_t refresh, std::string reloadQuery, RequestKind done,
                      const Date& today) {
  CalendarFrame frame;
  frame.UserIdList = lists.UserIdList;
  frame.GroupIdList = lists.GroupIdList;
  frame.Refresh = refresh;
  frame.ReloadQuery = std::move(reloadQuery);
  frame.Done = done;
  frame.Today = today;
  // The marked options start as copies of the shown lists, so a caller can change one pair without
  // touching the other.
  frame.MarkedUsers = lists.UserIdList;
  frame.MarkedGroups = lists.GroupIdList;
  return frame;
}

namespace {

// What a calendar page shows besides its days.
void LoadFrameData(const SiteConfig& site, FileCache& files, CalendarFrame& frame) {
  frame.Names = LoadShownNames(site, files, frame.UserIdList, frame.GroupIdList);
  frame.People = LoadDirectory(site, files);
  frame.Series = ReadSeriesIndex(files, site.DiaryPath);
}

}  // namespace

DayPageModel LoadDayPage(const SiteConfig& site, FileCache& files, const SentDate& date, CalendarFrame frame) {
  DayPageModel page;
  // A load of one day, so the first element is the whole result.
  page.Day = std::move(LoadDays(site, files, date.Value, 1, frame.UserIdList, frame.GroupIdList).front());
  page.Shown = date;
  page.PreviousDay = date.Value;
  // StepBack changes the date in place, hence the copy made first; WeekDay returns a new date.
  StepBack(page.PreviousDay, 1);
  page.NextDay = WeekDay(date.Value, 1);
  LoadFrameData(site, files, frame);
  // Moved last, because the loads above still read the frame's id lists.
  page.Frame = std::move(frame);
  return page;
}

WeekPageModel LoadWeekPage(const SiteConfig& site, FileCache& files, const SentDate& date, CalendarFrame frame) {
  WeekPageModel page;
  page.FirstDay = WeekStart(date.Value);
  page.LastDay = WeekEnd(date.Value);
  page.Week = LoadWeek(site, files, page.FirstDay, frame.UserIdList, frame.GroupIdList);
  page.Shown = date;
  page.PreviousWeek = page.FirstDay;
  StepBack(page.PreviousWeek, 7);
  // Counted from the Monday, not from the date asked for: for Wednesday the 14th, FirstDay is the
  // 12th, PreviousWeek the 5th and NextWeek the 19th.
  page.NextWeek = WeekDay(page.FirstDay, 7);
  LoadFrameData(site, files, frame);
  page.Frame = std::move(frame);
  return page;
}

CalendarFrame LoadCalendarFrame(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                                const RequestedLists& requested, std::string reloadQuery, RequestKind done,
                                const Date& today) {
  // Read first, since the lists the request left out are filled from these preferences.
  const ViewPreferences preferences = ReadViewPreferences(site, viewer);
  const ShownLists lists = LoadShownLists(site, files, preferences, requested);
  return FrameOf(lists, preferences.Refresh, std::move(reloadQuery), done, today);
}
