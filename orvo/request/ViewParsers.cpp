// Each parser looks its parameters up in table order (a missing required one gives
// error005), then converts them (an invalid one gives error004), and only then creates
// its record in VavData and fills it.
#include "orvo/request/ViewParsers.h"

#include <memory>
#include <vector>

#include "orvo/request/Answer.h"
#include "orvo/request/Context.h"
#include "orvo/request/Identity.h"
#include "orvo/request/IniFile.h"
#include "orvo/request/Params.h"
#include "orvo/request/ViewBuild.h"
#include "orvo/store/DayNotes.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/Loading.h"
#include "orvo/views/DatUtils.h"

namespace {

bool Missing() {
  SetAnswer(Error005);
  return false;
}

bool Invalid() {
  SetAnswer(Error004);
  return false;
}

// The optional lists of the calendar views: a list given in the request is kept as
// it is, even empty; an absent one comes from the preference file.
void LookUpViewLists(std::string& workingText, std::string& userIdList, std::string& groupIdList) {
  const tParameter users = GetParameter("useridlist", workingText);
  const tParameter groups = GetParameter("groupidlist", workingText);
  userIdList = users.Found ? users.Value : PreferredUsers();
  groupIdList = groups.Found ? groups.Value : PreferredGroups();
}

// The fields every entry form shares, in lookup order after the date.
struct tFormLists {
  std::string EntryId, ViewOld, UserIdList, GroupIdList, UserIdListView, GroupIdListView;
};

// Entries are stored only at the 96 slots of a day; no text can exist elsewhere.
bool IsDaySlot(int32_t slot) { return slot >= 0 && slot < 96; }

bool LookUpFormLists(std::string& workingText, tFormLists& form) {
  std::vector<std::string> values;
  if (!LookUpParameters(workingText,
                        {"entryid", "viewold", "useridlist", "groupidlist", "useridlistview", "groupidlistview"},
                        values))
    return false;
  form = {values[0], values[1], values[2], values[3], values[4], values[5]};
  return true;
}

}  // namespace

bool ParseDayView(std::string& workingText) {
  std::vector<std::string> date;
  if (!LookUpParameters(workingText, {"year", "month", "day"}, date)) return Missing();
  std::string userIdList, groupIdList;
  LookUpViewLists(workingText, userIdList, groupIdList);
  tDate converted;
  if (!ConvertDate(date[0], date[1], date[2], true, converted)) return Invalid();

  VavData.DayViewData = std::make_unique<tDayViewData>();
  tDayViewData& view = *VavData.DayViewData;
  view.Date = converted;
  view.UserIdList = userIdList;
  view.GroupIdList = groupIdList;
  CompleteDayView(view);
  return true;
}

bool ParseWeekView(std::string& workingText) {
  std::vector<std::string> date;
  if (!LookUpParameters(workingText, {"year", "month", "day"}, date)) return Missing();
  std::string userIdList, groupIdList;
  LookUpViewLists(workingText, userIdList, groupIdList);
  tDate converted;
  if (!ConvertDate(date[0], date[1], date[2], true, converted)) return Invalid();

  VavData.WeekViewData = std::make_unique<tWeekViewData>();
  tWeekViewData& view = *VavData.WeekViewData;
  view.Cursor = converted;
  view.UserIdList = userIdList;
  view.GroupIdList = groupIdList;
  CompleteWeekView(view);
  return true;
}

bool ParseMonthView(std::string& workingText) {
  std::vector<std::string> date;
  if (!LookUpParameters(workingText, {"year", "month"}, date)) return Missing();
  std::string userIdList, groupIdList;
  LookUpViewLists(workingText, userIdList, groupIdList);
  tDate converted;
  if (!ConvertDate(date[0], date[1], "1", true, converted)) return Invalid();

  VavData.MonthViewData = std::make_unique<tMonthViewData>();
  tMonthViewData& view = *VavData.MonthViewData;
  view.Date = converted;
  view.UserIdList = userIdList;
  view.GroupIdList = groupIdList;
  view.FirstWeekday = WeekdayNumber(view.Date);
  view.EndCell = view.FirstWeekday + MonthLength(view.Date.Year.Value, view.Date.Month.Value);
  return true;
}

bool ParseSelectView(std::string& workingText) {
  std::vector<std::string> values;
  if (!LookUpParameters(workingText, {"year", "month", "day", "useridlist", "groupidlist", "viewold"}, values))
    return Missing();
  tDate converted;
  if (!ConvertDate(values[0], values[1], values[2], true, converted)) return Invalid();

  VavData.SelectViewData = std::make_unique<tSelectViewData>();
  tSelectViewData& view = *VavData.SelectViewData;
  view.Date = converted;
  view.UserIdList = values[3];
  view.GroupIdList = values[4];
  view.ViewOld = values[5];
  return true;
}

bool ParseAppointmentView(std::string& workingText) {
  std::vector<std::string> date;
  if (!LookUpParameters(workingText, {"year", "month", "day"}, date)) return Missing();
  std::string timeSlot;
  if (!LookUpTimeSlot(workingText, timeSlot)) return Missing();
  std::vector<std::string> duration;
  if (!LookUpParameters(workingText, {"duration"}, duration)) return Missing();
  tFormLists form;
  if (!LookUpFormLists(workingText, form)) return Missing();

  tDate convertedDate;
  tLongintString slot, length, entryId;
  if (!ConvertDate(date[0], date[1], date[2], true, convertedDate)) return Invalid();
  if (!ConvertNoneOrInteger(timeSlot, slot)) return Invalid();
  if (!ConvertNoneOrInteger(duration[0], length)) return Invalid();
  if (!ConvertNoneOrInteger(form.EntryId, entryId)) return Invalid();

  VavData.AppointmentViewData = std::make_unique<tAppointmentViewData>();
  tAppointmentViewData& view = *VavData.AppointmentViewData;
  view.Date = convertedDate;
  view.TimeSlot = slot;
  view.Duration = length;
  view.EntryId = entryId;
  view.UserIdList = form.UserIdList;
  view.UserIdListView = form.UserIdListView;
  view.GroupIdList = form.GroupIdList;
  view.GroupIdListView = form.GroupIdListView;
  view.ViewOld = form.ViewOld;

  // A new entry ("None") has no stored text to show.
  const auto owner = TextToInteger(FirstOwner(view.UserIdList, view.GroupIdList));
  if (owner && view.EntryId.Text != "None" && IsDaySlot(view.TimeSlot.Value))
    view.EntryText = ReadAppointmentText(*owner, view.Date, view.TimeSlot.Value, nullptr, view.EntryId.Text);
  return true;
}

bool ParseNoteView(std::string& workingText) {
  std::vector<std::string> date;
  if (!LookUpParameters(workingText, {"year", "month", "day"}, date)) return Missing();
  std::string timeSlot;
  if (!LookUpTimeSlot(workingText, timeSlot)) return Missing();
  tFormLists form;
  if (!LookUpFormLists(workingText, form)) return Missing();

  tDate convertedDate;
  tLongintString slot, entryId;
  if (!ConvertDate(date[0], date[1], date[2], true, convertedDate)) return Invalid();
  if (!ConvertNoneOrInteger(timeSlot, slot)) return Invalid();
  if (!ConvertNoneOrInteger(form.EntryId, entryId)) return Invalid();

  VavData.NoteViewData = std::make_unique<tNoteViewData>();
  tNoteViewData& view = *VavData.NoteViewData;
  view.Date = convertedDate;
  view.TimeSlot = slot;
  view.EntryId = entryId;
  view.UserIdList = form.UserIdList;
  view.UserIdListView = form.UserIdListView;
  view.GroupIdList = form.GroupIdList;
  view.GroupIdListView = form.GroupIdListView;
  view.ViewOld = form.ViewOld;

  const auto owner = TextToInteger(FirstOwner(view.UserIdList, view.GroupIdList));
  if (owner && view.EntryId.Text != "None") {
    // Without a time the note is a day note.
    if (view.TimeSlot.Text == "None")
      view.EntryText = ReadDayNoteText(*owner, view.Date, view.EntryId.Text);
    else if (IsDaySlot(view.TimeSlot.Value))
      view.EntryText = ReadTimedNoteText(*owner, view.Date, view.TimeSlot.Value, view.EntryId.Text);
  }
  return true;
}

bool ParseDailyView(std::string& workingText) {
  std::vector<std::string> values;
  if (!LookUpParameters(workingText, {"year", "month", "day", "duration"}, values)) return Missing();
  tFormLists form;
  if (!LookUpFormLists(workingText, form)) return Missing();

  tDate convertedDate;
  tLongintString length, entryId;
  if (!ConvertDate(values[0], values[1], values[2], true, convertedDate)) return Invalid();
  if (!ConvertNoneOrInteger(values[3], length)) return Invalid();
  if (!ConvertNoneOrInteger(form.EntryId, entryId)) return Invalid();

  VavData.DailyViewData = std::make_unique<tDailyViewData>();
  tDailyViewData& view = *VavData.DailyViewData;
  view.Date = convertedDate;
  view.Duration = length;
  view.EntryId = entryId;
  view.UserIdList = form.UserIdList;
  view.UserIdListView = form.UserIdListView;
  view.GroupIdList = form.GroupIdList;
  view.GroupIdListView = form.GroupIdListView;
  view.ViewOld = form.ViewOld;
  return true;
}

bool ParsePreferencesView(std::string&) {
  VavData.PreferencesViewData = std::make_unique<tPreferencesViewData>();
  tPreferencesViewData& view = *VavData.PreferencesViewData;
  const std::string path = PreferenceFilePath();
  if (!FileExists(path)) {
    view.Users = VavData.UserIdText;
    view.Groups = "0";
    view.Refresh = 60;
    return true;
  }
  // A file without the key means the user chose nobody, not themself.
  view.Users = IniReadString(path, "View", "users", "0");
  view.Groups = IniReadString(path, "View", "groups", "0");
  view.Refresh = IniReadInteger(path, "View", "refresh", 60);
  return true;
}
