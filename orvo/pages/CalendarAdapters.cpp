// Until the request layer hands the day, week, month and feed pages their models, these
// build them from the request's records, as the pages did before they took models.
#include "base/Errors.h"
#include "orvo/pages/DayPage.h"
#include "orvo/pages/FeedPage.h"
#include "orvo/pages/MonthPage.h"
#include "orvo/pages/WeekPage.h"
#include "orvo/request/Answer.h"
#include "orvo/request/Context.h"

namespace {

// Hands ResolveCurrent the word Current for each part and takes the date it leaves in their place.
// Only the Text of each part is set here, so a caller that needs numbers converts it, as WriteFeed
// does.
TextDate Today() {
  std::string year = "Current", month = "Current", day = "Current";
  ResolveCurrent(year, month, day);
  TextDate today;
  today.Year.Text = year;
  today.Month.Text = month;
  today.Day.Text = day;
  return today;
}

// The query that reloads a return view: day, month, year, view, user and the two lists.
std::string ReturnViewQuery(const TextDate& date, const std::string& view, const std::string& userIdList,
                            const std::string& groupIdList) {
  // For 5 March 2026 on a day page this starts with day=5&month=March&year=2026&view=Day. The user
  // id comes from the request's global record, not from a parameter.
  return "day=" + date.Day.Text + "&month=" + date.Month.Text + "&year=" + date.Year.Text + "&view=" + view +
         "&userid=" + VavData.UserIdText + "&useridlist=" + userIdList + "&groupidlist=" + groupIdList;
}

// A view request reloads itself; a return view reloads its day or week.
template <typename Record>
CalendarFrame FrameOf(const Record& record, bool returnView, const TextDate& shown, const std::string& view) {
  // Serves day and week records alike, because both have the lists, Refresh and ReloadQuery under
  // the same names.
  CalendarFrame frame;
  frame.UserIdList = record.UserIdList;
  frame.GroupIdList = record.GroupIdList;
  frame.Refresh = record.Refresh;
  frame.ReloadQuery =
      returnView ? ReturnViewQuery(shown, view, record.UserIdList, record.GroupIdList) : record.ReloadQuery;
  // The kind of the request doubles as the note of what was done; DoneLine in DayPage.cpp has a
  // line only for adds, changes and deletes.
  frame.Done = static_cast<RequestKind>(VavData.RequestKind);
  frame.Today = Today();
  return frame;
}

}  // namespace

// A request of another kind than KindDay counts as an action that returns to the day page, so its
// record is taken from ReturnDayViewData. Throws DiaryError when the chosen record is not there.
void RenderDayPage(const SiteConfig& site) {
  const bool returnView = VavData.RequestKind != KindDay;
  const DayViewRequest* record = returnView ? ReturnDayViewData.get() : VavData.DayViewData.get();
  if (!record) throw DiaryError("day page without a day record");
  DayPageModel page;
  page.Day = LoadDay(site, record->Date, record->Slots, record->DayList);
  page.PreviousDay = record->PreviousDay;
  page.NextDay = record->NextDay;
  page.Frame = FrameOf(*record, returnView, record->Date, "Day");
  const Answer answer = WriteDayPage(site, RequestViewer(), page);
  SetAnswer(answer.Path, answer.Cause);
  // Comes last because record points into this object. Once it is reset, another return to the day
  // page needs a new record.
  if (returnView) ReturnDayViewData.reset();
}

// Works as RenderDayPage does, with the week's own pair of records and one entry list per day.
void RenderWeekPage(const SiteConfig& site) {
  const bool returnView = VavData.RequestKind != KindWeek;
  const WeekViewRequest* record = returnView ? ReturnWeekViewData.get() : VavData.WeekViewData.get();
  if (!record) throw DiaryError("week page without a week record");
  WeekPageModel page;
  page.Week = LoadWeek(site, record->FirstDay, record->Slots, record->DayLists);
  page.FirstDay = record->FirstDay;
  page.LastDay = record->LastDay;
  page.PreviousWeek = record->PreviousWeek;
  page.NextWeek = record->NextWeek;
  // A return view reloads by the week's first day, which stands for the whole week in the query.
  page.Frame = FrameOf(*record, returnView, record->FirstDay, "Week");
  const Answer answer = WriteWeekPage(site, RequestViewer(), page);
  SetAnswer(answer.Path, answer.Cause);
  if (returnView) ReturnWeekViewData.reset();
}

// Has no return variant: the record comes from the request itself, or DiaryError is thrown.
void RenderMonthPage(const SiteConfig& site) {
  const MonthViewRequest* record = VavData.MonthViewData.get();
  if (!record) throw DiaryError("No request record for the month page");
  const Answer answer =
      WriteMonthPage(site, RequestViewer(),
                     BuildMonth(record->Date, record->FirstWeekday, record->EndCell, record->UserIdList,
                                record->GroupIdList, Today()));
  SetAnswer(answer.Path, answer.Cause);
}

void WriteFeed(const SiteConfig& site, const FeedQuery& feed) {
  // LoadFeed takes today as numbers, so the year and day texts are parsed and the month goes
  // through its own conversion.
  const TextDate today = Today();
  const FeedModel model = LoadFeed(site, feed, TextToNumber(today.Year.Text), MonthNumber(today.Month.Text),
                                   TextToNumber(today.Day.Text));
  SetAnswer(WriteFeedPage(site, RequestViewer(), feed, model));
}
