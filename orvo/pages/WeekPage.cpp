// The week page: Monday to Sunday of the chosen diaries. The numbered day cells move
// the record's cursor, and "***WHOLE_YEAR***"/"***WHOLE_MONTH***" read it where it stands.
#include "orvo/pages/WeekPage.h"

#include "orvo/pages/Template.h"
#include "orvo/request/Context.h"
#include "base/Errors.h"
#include "orvo/store/DayNotes.h"
#include "orvo/calendar/Dates.h"
#include "orvo/pages/DayPage.h"

namespace {

// A week request shows its own record; after an entry action, the return view.
WeekViewRequest& WeekRecord() {
  if (VavData.RequestKind == KindWeek) {
    if (VavData.WeekViewData) return *VavData.WeekViewData;
  } else if (ReturnWeekViewData) {
    return *ReturnWeekViewData;
  }
  throw DiaryError("week page without a week record");
}

// The day of n (1 = Monday): the first day stepped forward n - 1 days, all three
// texts in standard form even for n = 1.
TextDate DayOfWeek(const WeekViewRequest& record, int n) {
  TextDate day = record.FirstDay;
  if (n > 1) StepForward(day, n - 1);
  return MakeDate(day.Year.Value, MonthNumber(day.Month.Text), day.Day.Value);
}

std::string WeekSpan(const WeekViewRequest& record) {
  const TextDate& first = record.FirstDay;
  const TextDate& last = record.LastDay;
  std::string span = first.Day.Text;
  if (first.Month.Text != last.Month.Text) span += " " + first.Month.Text;
  if (first.Year.Text != last.Year.Text) span += " " + first.Year.Text;
  span += " - " + last.Day.Text + " " + last.Month.Text + " " + last.Year.Text;
  return PageText(span);
}

struct TodayDate {
  std::string Year, Month, Day;
};

TodayDate Today() {
  TodayDate today{"Current", "Current", "Current"};
  ResolveCurrent(today.Year, today.Month, today.Day);
  return today;
}

bool TodayInWeek(const WeekViewRequest& record, const TodayDate& today) {
  for (int n = 1; n <= 7; ++n) {
    const TextDate day = DayOfWeek(record, n);
    if (day.Year.Text == today.Year && day.Month.Text == today.Month && day.Day.Text == today.Day) return true;
  }
  return false;
}

// cursor := day of n; the cells of that day read their date from the cursor.
const TextDate& MoveCursor(WeekViewRequest& record, int n) {
  record.Cursor = DayOfWeek(record, n);
  return record.Cursor;
}

}  // namespace

void RenderWeekPage(const SiteConfig& site) {
  WeekViewRequest& record = WeekRecord();
  const bool returnView = VavData.RequestKind != KindWeek;
  // Each of the three decides on its own; the first day's part when today is elsewhere.
  const auto current = [&record](std::string TodayDate::*part, const TextNumber TextDate::*firstPart) {
    return [&record, part, firstPart] {
      const TodayDate today = Today();
      return PageText(TodayInWeek(record, today) ? today.*part : (record.FirstDay.*firstPart).Text);
    };
  };
  std::vector<PlaceholderStep> placeholders = {Placeholder("***DAY+MONTH+YEAR***", [&] { return WeekSpan(record); })};
  AddDatePartPlaceholders(placeholders, "PREVIOUS_WEEK", record.PreviousWeek);
  AddDatePartPlaceholders(placeholders, "NEXT_WEEK", record.NextWeek);
  placeholders.insert(
      placeholders.end(),
      {Placeholder("***WHOLE_YEAR***", [&] { return PageText(record.Cursor.Year.Text); }),
       Placeholder("***WHOLE_MONTH***", [&] { return PageText(record.Cursor.Month.Text); }),
       Placeholder("***CURRENT_DAY***", current(&TodayDate::Day, &TextDate::Day)),
       Placeholder("***CURRENT_MONTH***", current(&TodayDate::Month, &TextDate::Month)),
       Placeholder("***CURRENT_YEAR***", current(&TodayDate::Year, &TextDate::Year)),
       NumberedPlaceholders("***YEAR", "***", [&](int n) { return DayOfWeek(record, n).Year.Text; }),
       NumberedPlaceholders("***MONTH", "***", [&](int n) { return DayOfWeek(record, n).Month.Text; }),
       NumberedPlaceholders("***DAY", "***", [&](int n) { return DayOfWeek(record, n).Day.Text; })});
  AddPathPlaceholders(site, placeholders, [&] {
    // A week request reloads itself; a return view reloads its week.
    const std::string query =
        returnView ? ReturnViewQuery(record.FirstDay, "Week", record.UserIdList, record.GroupIdList) : RequestText;
    return ReloadLine(site, record.Refresh, query);
  });
  placeholders.push_back(
      Placeholder("***NAMES***", [&] { return BuildNames(site, record.UserIdList, record.GroupIdList); }));
  AddViewerPlaceholders(site, placeholders, record.UserIdList, record.GroupIdList);
  placeholders.insert(
      placeholders.end(),
      {NumberedPlaceholders("***DAY_DATA", "***",
                            [&](int n) { return BuildReminders(site, record.DayLists[n - 1], MoveCursor(record, n)); }),
       NumberedPlaceholders("***TIME_DATA", "***",
                            [&](int n) { return BuildTimeList(site, record.Slots[n - 1], MoveCursor(record, n)); }),
       NumberedPlaceholders("***COLOUR", "***", [&](int n) { return DayColour(MoveCursor(record, n)); })});
  WritePage(site, "weektemplate.htm", "week.htm", placeholders);
  if (returnView && ReturnWeekViewData) {
    for (int day = 0; day < 7; ++day) {
      FreeSlotLists(ReturnWeekViewData->Slots[day]);
      FreeDayList(ReturnWeekViewData->DayLists[day]);
    }
    ReturnWeekViewData.reset();
  }
}
