#include "orvo/request/Handlers.h"

#include <memory>
#include <type_traits>
#include <utility>

#include "base/Errors.h"
#include "orvo/entries/EntryChanges.h"
#include "orvo/pages/AppointmentFormPage.h"
#include "orvo/pages/ConflictPage.h"
#include "orvo/pages/SeriesConflictPage.h"
#include "orvo/pages/DailyFormPage.h"
#include "orvo/pages/DayPage.h"
#include "orvo/pages/DeleteQueryPage.h"
#include "orvo/pages/MainPage.h"
#include "orvo/pages/MonthPage.h"
#include "orvo/pages/NoteFormPage.h"
#include "orvo/pages/PreferencesPage.h"
#include "orvo/pages/SelectPage.h"
#include "orvo/pages/WeekPage.h"
#include "orvo/request/Answer.h"
#include "orvo/request/FeedAnswer.h"
#include "orvo/request/Clock.h"
#include "orvo/request/Params.h"
#include "orvo/calendar/Kinds.h"
#include "orvo/request/ViewBuild.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/Preferences.h"
#include "orvo/views/FeedView.h"
#include "orvo/pages/FeedPage.h"
#include "orvo/pages/SubscribePage.h"
#include "orvo/store/FeedAddresses.h"

namespace {

// What a day or week page shows around its days; reloadQuery is what its reload line repeats.
template <typename Record>
CalendarFrame FrameOf(const Record& record, std::string reloadQuery, RequestKind done, const Date& today) {
  CalendarFrame frame;
  frame.UserIdList = record.UserIdList;
  frame.GroupIdList = record.GroupIdList;
  frame.Refresh = record.Refresh;
  frame.ReloadQuery = std::move(reloadQuery);
  frame.Done = done;
  frame.Today = today;
  frame.MarkedUsers = record.UserIdList;
  frame.MarkedGroups = record.GroupIdList;
  return frame;
}

DayPageModel DayPageOf(const SiteConfig& site, FileCache& files, const DayViewRequest& record, CalendarFrame frame) {
  DayPageModel page;
  page.Day = LoadDay(site, files, record.Date.Value, record.Slots, record.DayList, record.Spans);
  page.Shown = record.Date;
  page.PreviousDay = record.PreviousDay;
  page.NextDay = record.NextDay;
  page.Frame = std::move(frame);
  return page;
}

WeekPageModel WeekPageOf(const SiteConfig& site, FileCache& files, const WeekViewRequest& record, CalendarFrame frame) {
  WeekPageModel page;
  page.Week = LoadWeek(site, files, record.FirstDay, record.Slots, record.DayLists, record.Spans);
  page.Shown = record.Date;
  page.FirstDay = record.FirstDay;
  page.LastDay = record.LastDay;
  page.PreviousWeek = record.PreviousWeek;
  page.NextWeek = record.NextWeek;
  page.Frame = std::move(frame);
  return page;
}

// The query that reloads the day or week an action returns to.
std::string ReturnViewQuery(const Viewer& viewer, const SentDate& date, const std::string& view,
                            const ReturnToView& end) {
  return "day=" + date.DayText + "&month=" + MonthText(date.Value) + "&year=" + date.YearText + "&view=" + view +
         "&userid=" + viewer.IdText + "&useridlist=" + end.UserIdList + "&groupidlist=" + end.GroupIdList;
}

// The day or week an entry action returns to, reporting what it did.
// marked: the entry whose participants the option lists mark; none after a delete.
template <typename Action>
Answer ReturnViewPage(const SiteConfig& site, FileCache& files, const Viewer& viewer, const ReturnToView& end,
                      RequestKind done, const Action* marked, const Date& today) {
  const int32_t refresh = ReadViewPreferences(site, viewer).Refresh;
  auto marking = [marked](CalendarFrame frame) {
    frame.MarkedUsers.reset();
    frame.MarkedGroups.reset();
    if (marked != nullptr) {
      frame.MarkedUsers = marked->UserIdList;
      frame.MarkedGroups = marked->GroupIdList;
    }
    return frame;
  };
  if (end.Day) {
    const DayViewRequest day = BuildDayView(site, files, end.Date, end.UserIdList, end.GroupIdList, refresh);
    return WriteDayPage(
        site, files, viewer,
        DayPageOf(site, files, day, marking(FrameOf(day, ReturnViewQuery(viewer, day.Date, "Day", end), done, today))));
  }
  const WeekViewRequest week = BuildWeekView(site, files, end.Date, end.UserIdList, end.GroupIdList, refresh);
  // The reload names the week's Monday, in the request's texts when the request named it.
  const std::string reload = ReturnViewQuery(viewer, AsSent(week.FirstDay, week.Date), "Week", end);
  return WriteWeekPage(site, files, viewer, WeekPageOf(site, files, week, marking(FrameOf(week, reload, done, today))));
}

// The page an entry action ends on; the return view reports the action's kind. Only a
// stored entry can be asked about and only an appointment can clash.
template <typename Action>
Answer PageAfter(const SiteConfig& site, FileCache& files, const Viewer& viewer, const Action& action, ActionEnd end,
                 const Date& today) {
  if (auto* answer = std::get_if<Answer>(&end)) return *answer;
  if (auto* ask = std::get_if<AskAboutRemoved>(&end)) {
    if constexpr (std::is_same_v<Action, DailyChange>)
      throw DiaryError("delete query page after a daily entry action");
    else
      return WriteDeleteQueryPage(site, files, viewer, action, ask->Removed);
  }
  if (auto* clashes = std::get_if<ShowSeriesClash>(&end)) {
    if constexpr (std::is_same_v<Action, AppointmentChange>)
      return WriteSeriesConflictPage(site, files, viewer, action, *clashes);
    else
      throw DiaryError("conflict page of a series after an action on no appointment");
  }
  if (auto* clash = std::get_if<ShowClash>(&end)) {
    if constexpr (std::is_same_v<Action, AppointmentChange>)
      return WriteConflictPage(site, files, viewer, action, clash->Conflict);
    else
      throw DiaryError("conflict page after an action on no appointment");
  }
  const Action* marked = action.Verb() == EntryVerb::Delete ? nullptr : &action;
  return ReturnViewPage(site, files, viewer, std::get<ReturnToView>(end), action.Kind, marked, today);
}

}  // namespace

Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, MainPageRequest&, const Date& today) {
  return WriteMainPage(site, files, viewer, today);
}

Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, DayViewRequest& request,
              const Date& today) {
  const DayViewRequest& day = request;
  return WriteDayPage(site, files, viewer,
                      DayPageOf(site, files, day, FrameOf(day, day.ReloadQuery, RequestKind::Day, today)));
}

Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, WeekViewRequest& request,
              const Date& today) {
  const WeekViewRequest& week = request;
  return WriteWeekPage(site, files, viewer,
                       WeekPageOf(site, files, week, FrameOf(week, week.ReloadQuery, RequestKind::Week, today)));
}

Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, MonthViewRequest& request,
              const Date& today) {
  const MonthViewRequest& month = request;
  return WriteMonthPage(
      site, files, viewer,
      BuildMonth(month.Date, month.FirstWeekday, month.EndCell, month.UserIdList, month.GroupIdList, today));
}

Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, SelectViewRequest& request, const Date&) {
  return WriteSelectPage(site, files, viewer, request);
}

Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, AppointmentFormRequest& request,
              const Date&) {
  return WriteAppointmentForm(site, files, viewer, request);
}

Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, NoteFormRequest& request, const Date&) {
  return WriteNoteForm(site, files, viewer, request);
}

Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, DailyFormRequest& request, const Date&) {
  return WriteDailyForm(site, files, viewer, request);
}

Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, PreferencesViewRequest& request,
              const Date&) {
  return WritePreferencesPage(site, files, viewer, request);
}

Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, AppointmentChange& request,
              const Date& today) {
  AppointmentChange& action = request;
  return PageAfter(site, files, viewer, action, ChangeAppointment(site, files, action), today);
}

Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, GeneralNoteChange& request,
              const Date& today) {
  GeneralNoteChange& action = request;
  return PageAfter(site, files, viewer, action, ChangeDayNote(site, files, action), today);
}

Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, TimedNoteChange& request,
              const Date& today) {
  TimedNoteChange& action = request;
  return PageAfter(site, files, viewer, action, ChangeTimedNote(site, files, action), today);
}

Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, DailyChange& request, const Date& today) {
  DailyChange& action = request;
  return PageAfter(site, files, viewer, action, ChangeDaily(site, files, action), today);
}

Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, PreferencesChange& request,
              const Date& today) {
  SaveViewPreferences(site, viewer, request.Users, request.Groups, request.Refresh, request.Members);
  // Every answer has a page of its own, so the main page the browser goes to is written
  // anew.
  return WriteMainPage(site, files, viewer, today);
}

Answer Handle(const SiteConfig& site, FileCache& files, const Viewer&, FeedQuery& request, const Date& today) {
  const FeedModel feed = LoadFeed(site, files, request, today.Year, today.Month, today.Day);
  std::vector<std::string> inputs = feed.Folders;
  // Participants files, names and memberships, and the site's settings.
  inputs.insert(inputs.end(), {site.DiaryPath, site.AdminPath, site.IniPath});
  const std::time_t now = std::time(nullptr);
  const FeedConditions conditions{CgiVariable("HTTP_IF_NONE_MATCH").value_or(""),
                                  CgiVariable("HTTP_IF_MODIFIED_SINCE").value_or("")};
  return FeedAnswer(FeedText(site, feed), conditions, FeedLastModified(inputs, StartOfDay(today), now));
}


Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, SubscribeRequest& request, const Date&) {
  return WriteSubscribePage(site, files, viewer, request);
}

Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, FeedAddressChange& request,
              const Date&) {
  const SubscribeRequest page{request.ViewingUsers, request.ViewingGroups};
  if (request.Revoke) {
    if (!RevokeFeedAddress(site.AdminPath, viewer.Id, request.AddressId))
      return Answer(Error004, "the user has no feed address " + request.AddressId);
    return WriteSubscribePage(site, files, viewer, page);
  }
  FeedAddress address;
  address.User = viewer.Id;
  address.UserIdList = request.UserIdList;
  address.GroupIdList = request.GroupIdList;
  const std::string token = CreateFeedAddress(site.AdminPath, address);
  return SubscribePageShowingNewAddress(site, files, viewer, page, FeedAddressPath(token));
}
