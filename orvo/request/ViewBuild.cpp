#include "orvo/request/ViewBuild.h"

#include "orvo/request/Answer.h"
#include "orvo/request/Context.h"
#include "orvo/request/Identity.h"
#include "base/IniFile.h"
#include "orvo/request/Params.h"
#include "orvo/store/DayNotes.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/store/Loading.h"
#include "orvo/calendar/Dates.h"
#include "orvo/store/EntryLists.h"

namespace {

// Day and year beyond these would address bytes outside a year file.
constexpr int32_t MaxDay = 31;
constexpr int32_t MaxYear = 9999;

void CompleteDayView(const SiteConfig& site, DayViewRequest& view) {
  view.PreviousDay = view.Date;
  StepBack(view.PreviousDay, 1);
  view.NextDay = view.Date;
  StepForward(view.NextDay, 1);
  ClearSlotLists(view.Slots);
  LoadDayEntries(site, view.Slots, view.Date, view.UserIdList, view.GroupIdList);
  ClearDayList(view.DayList);
  LoadDayNotes(site, view.DayList, view.Date, view.UserIdList, view.GroupIdList);
  view.Refresh = PreferredRefresh(site);
}

void CompleteWeekView(const SiteConfig& site, WeekViewRequest& view) {
  view.FirstDay = WeekStart(view.Cursor);
  view.LastDay = WeekEnd(view.Cursor);
  view.PreviousWeek = view.FirstDay;
  StepBack(view.PreviousWeek, 7);
  view.NextWeek = view.FirstDay;
  StepForward(view.NextWeek, 7);
  view.Cursor = view.FirstDay;
  for (size_t day = 0; day < 7; ++day) {
    ClearSlotLists(view.Slots[day]);
    LoadDayEntries(site, view.Slots[day], view.Cursor, view.UserIdList, view.GroupIdList);
    ClearDayList(view.DayLists[day]);
    LoadDayNotes(site, view.DayLists[day], view.Cursor, view.UserIdList, view.GroupIdList);
    StepForward(view.Cursor, 1);
  }
  view.Refresh = PreferredRefresh(site);
}

}  // namespace

bool MissingParameter() {
  SetAnswer(Error005);
  return false;
}

bool InvalidParameter() {
  SetAnswer(Error004);
  return false;
}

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
                 bool allowCurrent, TextDate& date) {
  date.Year.Text = yearText;
  date.Month.Text = monthText;
  date.Day.Text = dayText;
  if (allowCurrent) ResolveCurrent(date.Year.Text, date.Month.Text, date.Day.Text);
  date.Year.Value = TextToNumber(date.Year.Text);
  date.Month.Value = MonthNumber(date.Month.Text);
  date.Day.Value = TextToNumber(date.Day.Text);
  if (date.Month.Value == -1) return false;
  if (date.Day.Value < 1 || date.Day.Value > MaxDay) return false;
  if (date.Year.Value < 1 || date.Year.Value > MaxYear) return false;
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

std::string PreferredUsers(const SiteConfig& site) {
  return IniReadString(PreferenceFilePath(site), "View", "users", VavData.UserIdText);
}

std::string PreferredGroups(const SiteConfig& site) {
  return IniReadString(PreferenceFilePath(site), "View", "groups", "0");
}

int32_t PreferredRefresh(const SiteConfig& site) {
  return IniReadInteger(PreferenceFilePath(site), "View", "refresh", 60);
}

void BuildDayView(const SiteConfig& site, std::unique_ptr<DayViewRequest>& target, const TextDate& date,
                  const std::string& userIdList, const std::string& groupIdList) {
  target = std::make_unique<DayViewRequest>();
  target->Date = date;
  target->UserIdList = userIdList;
  target->GroupIdList = groupIdList;
  CompleteDayView(site, *target);
}

void BuildWeekView(const SiteConfig& site, std::unique_ptr<WeekViewRequest>& target, const TextDate& date,
                   const std::string& userIdList, const std::string& groupIdList) {
  target = std::make_unique<WeekViewRequest>();
  target->Cursor = date;
  target->UserIdList = userIdList;
  target->GroupIdList = groupIdList;
  CompleteWeekView(site, *target);
}

std::string FirstOwner(const std::string& userIdList, const std::string& groupIdList) {
  const std::string owner = FirstListItem(userIdList);
  return owner.empty() ? FirstListItem(groupIdList) : owner;
}
