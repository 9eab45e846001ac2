#include "orvo/request/ViewBuild.h"

#include "orvo/request/Params.h"
#include "orvo/store/DayNotes.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/store/Loading.h"
#include "orvo/views/SpanView.h"
#include "orvo/calendar/Dates.h"
#include "orvo/store/EntryLists.h"

namespace {

// Day and year beyond these would address bytes outside a year file.
constexpr int32_t MaxDay = 31;
constexpr int32_t MaxYear = 9999;

Date DaysAfter(Date date, int32_t count) {
  StepForward(date, count);
  return date;
}

Date DaysBefore(Date date, int32_t count) {
  StepBack(date, count);
  return date;
}

void CompleteDayView(const SiteConfig& site, FileCache& files, DayViewRequest& view, int32_t refresh) {
  const Date& shown = view.Date.Value;
  view.PreviousDay = DaysBefore(shown, 1);
  view.NextDay = DaysAfter(shown, 1);
  ClearSlotLists(view.Slots);
  LoadDayEntries(site, files, view.Slots, shown, view.UserIdList, view.GroupIdList);
  ClearDayList(view.DayList);
  LoadDayNotes(site, files, view.DayList, shown, view.UserIdList, view.GroupIdList);
  view.Spans = LoadShownSpans(site, files, view.UserIdList, view.GroupIdList, shown, shown);
  view.Refresh = refresh;
}

void CompleteWeekView(const SiteConfig& site, FileCache& files, WeekViewRequest& view, int32_t refresh) {
  const Date first = WeekStart(view.Date.Value);
  view.FirstDay = first;
  view.LastDay = WeekEnd(view.Date.Value);
  view.PreviousWeek = DaysBefore(first, 7);
  view.NextWeek = DaysAfter(first, 7);
  for (size_t day = 0; day < 7; ++day) {
    const Date date = DaysAfter(first, static_cast<int32_t>(day));
    ClearSlotLists(view.Slots[day]);
    LoadDayEntries(site, files, view.Slots[day], date, view.UserIdList, view.GroupIdList);
    ClearDayList(view.DayLists[day]);
    LoadDayNotes(site, files, view.DayLists[day], date, view.UserIdList, view.GroupIdList);
  }
  view.Spans = LoadShownSpans(site, files, view.UserIdList, view.GroupIdList, view.FirstDay, view.LastDay);
  view.Refresh = refresh;
}

}  // namespace

Refusal MissingParameter() { return {Error005, ""}; }

Refusal InvalidParameter() { return {Error004, ""}; }

bool LookUpParameters(std::string& workingText, std::initializer_list<const char*> names,
                      std::vector<std::string>& values) {
  for (const char* name : names) {
    Parameter parameter = GetParameter(name, workingText);
    if (!parameter.Found) return false;
    values.push_back(std::move(parameter.Value));
  }
  return true;
}

bool LookUpTimeSlot(std::string& workingText, std::string& value) {
  Parameter parameter = GetParameter("timeslot", workingText);
  if (!parameter.Found) parameter = GetParameter("\xD7lot", workingText);
  value = std::move(parameter.Value);
  return parameter.Found;
}

bool ConvertDate(const std::string& yearText, const std::string& monthText, const std::string& dayText,
                 const Date* today, SentDate& date) {
  auto resolved = [today](const std::string& text, std::string (*current)(const Date&)) {
    return today != nullptr && text == "Current" ? current(*today) : text;
  };
  date.YearText = resolved(yearText, YearText);
  date.DayText = resolved(dayText, DayText);
  // The month is known by its name only, so its text is not kept: it is printed from the number.
  const auto year = TextToInteger(date.YearText), day = TextToInteger(date.DayText);
  const auto month = MonthNumber(resolved(monthText, MonthText));
  if (!year || !month || !day) return false;
  date.Value = {*year, *month, *day};
  if (date.Value.Day < 1 || date.Value.Day > MaxDay) return false;
  if (date.Value.Year < 1 || date.Value.Year > MaxYear) return false;
  return true;
}

bool ConvertNoneOrInteger(const std::string& text, TextNumber& value) {
  value.Text = text;
  if (text == "None") {
    value.Value = -1;
    return true;
  }
  const auto number = TextToInteger(text);
  if (!number) return false;
  value.Value = *number;
  return true;
}

bool ConvertInteger(const std::string& text, TextNumber& value) {
  value.Text = text;
  const auto number = TextToInteger(text);
  if (!number) return false;
  value.Value = *number;
  return true;
}

DayViewRequest BuildDayView(const SiteConfig& site, FileCache& files, const SentDate& date,
                            const std::string& userIdList, const std::string& groupIdList, int32_t refresh) {
  DayViewRequest view;
  view.Date = date;
  view.UserIdList = userIdList;
  view.GroupIdList = groupIdList;
  CompleteDayView(site, files, view, refresh);
  return view;
}

WeekViewRequest BuildWeekView(const SiteConfig& site, FileCache& files, const SentDate& date,
                              const std::string& userIdList, const std::string& groupIdList, int32_t refresh) {
  WeekViewRequest view;
  view.Date = date;
  view.UserIdList = userIdList;
  view.GroupIdList = groupIdList;
  CompleteWeekView(site, files, view, refresh);
  return view;
}

std::string FirstOwner(const std::string& userIdList, const std::string& groupIdList) {
  const std::string owner = FirstListItem(userIdList);
  return owner.empty() ? FirstListItem(groupIdList) : owner;
}
