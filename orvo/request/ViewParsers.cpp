// Each parser looks its parameters up in table order (a missing required one gives
// error005), then converts them (an invalid one gives error004), and only then creates
// its record in VavData and fills it.
#include "orvo/request/ViewParsers.h"

#include <initializer_list>
#include <memory>
#include <vector>

#include "orvo/request/Context.h"
#include "orvo/request/Identity.h"
#include "base/IniFile.h"
#include "orvo/request/Params.h"
#include "orvo/request/ViewBuild.h"
#include "orvo/store/DayNotes.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/Loading.h"
#include "orvo/calendar/Dates.h"
#include "orvo/calendar/TimeGrid.h"

namespace {

// The optional lists of the calendar views: a list given in the request is kept as
// it is, even empty; an absent one comes from the preference file.
void LookUpViewLists(const SiteConfig& site, std::string& workingText, std::string& userIdList, std::string& groupIdList) {
  const Parameter users = GetParameter("useridlist", workingText);
  const Parameter groups = GetParameter("groupidlist", workingText);
  userIdList = users.Found ? users.Value : PreferredUsers(site);
  groupIdList = groups.Found ? groups.Value : PreferredGroups(site);
}

// The fields every entry form shares, in lookup order after the date.
struct FormLists {
  std::string EntryId, ViewOld, UserIdList, GroupIdList, UserIdListView, GroupIdListView;
};

// Entries are stored only at the slots of a day; no text can exist elsewhere.
bool IsDaySlot(int32_t slot) { return slot >= 0 && slot < SlotsPerDay; }

// What a calendar view request gives.
struct CalendarRequest {
  TextDate Date;
  std::string UserIdList, GroupIdList;
};

// The date texts in the order of names, then the optional lists; only then the date
// converts. Without a "day" name the date is the month's first day.
bool LookUpCalendarRequest(const SiteConfig& site, std::string& workingText, std::initializer_list<const char*> names,
                           CalendarRequest& request) {
  std::vector<std::string> date;
  if (!LookUpParameters(workingText, names, date)) return MissingParameter();
  LookUpViewLists(site, workingText, request.UserIdList, request.GroupIdList);
  const std::string dayText = date.size() > 2 ? date[2] : "1";
  if (!ConvertDate(date[0], date[1], dayText, true, request.Date)) return InvalidParameter();
  return true;
}

bool LookUpFormLists(std::string& workingText, FormLists& form) {
  std::vector<std::string> values;
  if (!LookUpParameters(workingText,
                        {"entryid", "viewold", "useridlist", "groupidlist", "useridlistview", "groupidlistview"},
                        values))
    return false;
  form = {values[0], values[1], values[2], values[3], values[4], values[5]};
  return true;
}

// What every entry form converts: the date (from its three texts) and the entry id.
struct FormCommon {
  TextDate Date;
  TextNumber EntryId;
};

bool ConvertFormCommon(const std::vector<std::string>& date, const FormLists& form, FormCommon& common) {
  return ConvertDate(date[0], date[1], date[2], true, common.Date) &&
         ConvertNoneOrInteger(form.EntryId, common.EntryId);
}

template <typename View>
void FillFormCommon(View& view, const FormCommon& common, const FormLists& form) {
  view.Date = common.Date;
  view.EntryId = common.EntryId;
  CopyFormLists(view, form);
}

}  // namespace

bool ParseDayView(const SiteConfig& site, std::string& workingText) {
  CalendarRequest request;
  if (!LookUpCalendarRequest(site, workingText, {"year", "month", "day"}, request)) return false;
  BuildDayView(site, VavData.DayViewData, request.Date, request.UserIdList, request.GroupIdList);
  return true;
}

bool ParseWeekView(const SiteConfig& site, std::string& workingText) {
  CalendarRequest request;
  if (!LookUpCalendarRequest(site, workingText, {"year", "month", "day"}, request)) return false;
  BuildWeekView(site, VavData.WeekViewData, request.Date, request.UserIdList, request.GroupIdList);
  return true;
}

bool ParseMonthView(const SiteConfig& site, std::string& workingText) {
  CalendarRequest request;
  if (!LookUpCalendarRequest(site, workingText, {"year", "month"}, request)) return false;

  VavData.MonthViewData = std::make_unique<MonthViewRequest>();
  MonthViewRequest& view = *VavData.MonthViewData;
  view.Date = request.Date;
  view.UserIdList = request.UserIdList;
  view.GroupIdList = request.GroupIdList;
  view.FirstWeekday = WeekdayNumber(view.Date);
  view.EndCell = view.FirstWeekday + MonthLength(view.Date.Year.Value, view.Date.Month.Value);
  return true;
}

bool ParseSelectView(const SiteConfig& /*site*/, std::string& workingText) {
  std::vector<std::string> values;
  if (!LookUpParameters(workingText, {"year", "month", "day", "useridlist", "groupidlist", "viewold"}, values))
    return MissingParameter();
  TextDate converted;
  if (!ConvertDate(values[0], values[1], values[2], true, converted)) return InvalidParameter();

  VavData.SelectViewData = std::make_unique<SelectViewRequest>();
  SelectViewRequest& view = *VavData.SelectViewData;
  view.Date = converted;
  view.UserIdList = values[3];
  view.GroupIdList = values[4];
  view.ViewOld = values[5];
  return true;
}

bool ParseAppointmentView(const SiteConfig& site, std::string& workingText) {
  std::vector<std::string> date;
  if (!LookUpParameters(workingText, {"year", "month", "day"}, date)) return MissingParameter();
  std::string timeSlot;
  if (!LookUpTimeSlot(workingText, timeSlot)) return MissingParameter();
  std::vector<std::string> duration;
  if (!LookUpParameters(workingText, {"duration"}, duration)) return MissingParameter();
  FormLists form;
  if (!LookUpFormLists(workingText, form)) return MissingParameter();

  FormCommon common;
  TextNumber slot, length;
  if (!ConvertFormCommon(date, form, common)) return InvalidParameter();
  if (!ConvertNoneOrInteger(timeSlot, slot)) return InvalidParameter();
  if (!ConvertNoneOrInteger(duration[0], length)) return InvalidParameter();

  VavData.AppointmentViewData = std::make_unique<AppointmentFormRequest>();
  AppointmentFormRequest& view = *VavData.AppointmentViewData;
  FillFormCommon(view, common, form);
  view.TimeSlot = slot;
  view.Duration = length;

  // A new entry may come with its text (a free time offered for a clash), and with the
  // notes that clashing add was stored as, which saving it replaces.
  if (view.EntryId.Text == "None") {
    const Parameter text = GetParameter("entry", workingText);
    if (text.Found) {
      view.EntryText = text.Value;
      view.Filled = true;
    }
    view.ClashNotes = GetParameter("clashnotes", workingText).Value;
  } else if (const Parameter startOld = GetParameter("startold", workingText); startOld.Found) {
    // A free time for a change that clashed: the form proposes the free time and the
    // changed values, and carries where the entry stands so that saving moves it.
    std::vector<std::string> old;
    if (!LookUpParameters(workingText, {"yearold", "monthold", "dayold", "durationold", "useridlistold",
                                        "groupidlistold", "entry"},
                          old))
      return MissingParameter();
    StoredPlace stored{{}, startOld.Value, old[3], old[4], old[5]};
    if (!ConvertDate(old[0], old[1], old[2], false, stored.Date)) return InvalidParameter();
    view.Stored = stored;
    view.EntryText = old[6];
  }
  // A new entry ("None") has no stored text to show; a proposed change shows the changed text.
  const auto owner = TextToInteger(FirstOwner(view.UserIdList, view.GroupIdList));
  if (owner && view.EntryId.Text != "None" && !view.Stored && IsDaySlot(view.TimeSlot.Value))
    view.EntryText = ReadAppointmentText(site, *owner, view.Date, view.TimeSlot.Value, nullptr, view.EntryId.Text);
  return true;
}

bool ParseNoteView(const SiteConfig& site, std::string& workingText) {
  std::vector<std::string> date;
  if (!LookUpParameters(workingText, {"year", "month", "day"}, date)) return MissingParameter();
  std::string timeSlot;
  if (!LookUpTimeSlot(workingText, timeSlot)) return MissingParameter();
  FormLists form;
  if (!LookUpFormLists(workingText, form)) return MissingParameter();

  FormCommon common;
  TextNumber slot;
  if (!ConvertFormCommon(date, form, common)) return InvalidParameter();
  if (!ConvertNoneOrInteger(timeSlot, slot)) return InvalidParameter();

  VavData.NoteViewData = std::make_unique<NoteFormRequest>();
  NoteFormRequest& view = *VavData.NoteViewData;
  FillFormCommon(view, common, form);
  view.TimeSlot = slot;

  const auto owner = TextToInteger(FirstOwner(view.UserIdList, view.GroupIdList));
  if (owner && view.EntryId.Text != "None") {
    // Without a time the note is a day note.
    if (view.TimeSlot.Text == "None")
      view.EntryText = ReadDayNoteText(site, *owner, view.Date, view.EntryId.Text);
    else if (IsDaySlot(view.TimeSlot.Value))
      view.EntryText = ReadTimedNoteText(site, *owner, view.Date, view.TimeSlot.Value, view.EntryId.Text);
  }
  return true;
}

bool ParseDailyView(const SiteConfig& /*site*/, std::string& workingText) {
  std::vector<std::string> values;
  if (!LookUpParameters(workingText, {"year", "month", "day", "duration"}, values)) return MissingParameter();
  FormLists form;
  if (!LookUpFormLists(workingText, form)) return MissingParameter();

  FormCommon common;
  TextNumber length;
  if (!ConvertFormCommon(values, form, common)) return InvalidParameter();
  if (!ConvertNoneOrInteger(values[3], length)) return InvalidParameter();

  VavData.DailyViewData = std::make_unique<DailyFormRequest>();
  DailyFormRequest& view = *VavData.DailyViewData;
  FillFormCommon(view, common, form);
  view.Duration = length;
  return true;
}

bool ParsePreferencesView(const SiteConfig& site, std::string&) {
  VavData.PreferencesViewData = std::make_unique<PreferencesViewRequest>();
  PreferencesViewRequest& view = *VavData.PreferencesViewData;
  const std::string path = PreferenceFilePath(site);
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
