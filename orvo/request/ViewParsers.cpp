// Each parser looks its parameters up in table order (a missing required one gives
// error005), then converts them (an invalid one gives error004), and only then makes
// its record and fills it.
#include "orvo/request/ViewParsers.h"

#include <initializer_list>
#include <vector>

#include "orvo/calendar/Dates.h"
#include "orvo/request/Params.h"
#include "orvo/request/ViewBuild.h"

namespace {

// The optional lists of the calendar views, each as the request gives it or absent.
RequestedLists LookUpViewLists(std::string& workingText) {
  const Parameter users = GetParameter("useridlist", workingText);
  const Parameter groups = GetParameter("groupidlist", workingText);
  const Parameter groupShow = GetParameter("groupshow", workingText);
  RequestedLists lists;
  if (users.Found) lists.Users = IdList(users.Value);
  if (groups.Found) lists.Groups = IdList(groups.Value);
  if (groupShow.Found) lists.Members = groupShow.Value == "members";
  return lists;
}

// The fields every entry form shares, in lookup order after the date.
struct FormLists {
  std::string EntryId, ViewOld;
  IdList UserIdList, GroupIdList, UserIdListView, GroupIdListView;
};

// What a calendar view request gives.
struct CalendarRequest {
  SentDate Date;
  RequestedLists Lists;
};

// The date texts in the order of names, then the optional lists; only then the date
// converts. Without a "day" name the date is the month's first day.
Parsed<CalendarRequest> LookUpCalendarRequest(const ParseInput& in, std::string& workingText,
                                              std::initializer_list<const char*> names) {
  const auto found = LookUpParameters(workingText, names);
  if (!found) return MissingParameter();
  const std::vector<std::string>& date = *found;
  CalendarRequest request;
  request.Lists = LookUpViewLists(workingText);
  const std::string dayText = date.size() > 2 ? date[2] : "1";
  const auto converted = ConvertDate(date[0], date[1], dayText, &in.Today);
  if (!converted) return InvalidParameter();
  request.Date = *converted;
  return request;
}

std::optional<FormLists> LookUpFormLists(std::string& workingText) {
  const auto found = LookUpParameters(
      workingText, {"entryid", "viewold", "useridlist", "groupidlist", "useridlistview", "groupidlistview"});
  if (!found) return std::nullopt;
  const std::vector<std::string>& values = *found;
  return FormLists{values[0], values[1], IdList(values[2]), IdList(values[3]), IdList(values[4]), IdList(values[5])};
}

// What every entry form converts: the date (from its three texts) and the entry id.
struct FormCommon {
  SentDate Date;
  TextNumber EntryId;
};

std::optional<FormCommon> ConvertFormCommon(const ParseInput& in, const std::vector<std::string>& date,
                                            const FormLists& form) {
  const auto converted = ConvertDate(date[0], date[1], date[2], &in.Today);
  const auto entryId = ConvertNoneOrInteger(form.EntryId);
  if (!converted || !entryId) return std::nullopt;
  return FormCommon{*converted, *entryId};
}

template <typename View>
void FillFormCommon(const ParseInput& in, View& view, const FormCommon& common, const FormLists& form) {
  view.Editing = in.Kind == RequestKind::EditAppointmentForm || in.Kind == RequestKind::EditNoteForm ||
                 in.Kind == RequestKind::EditDailyForm;
  view.Date = common.Date;
  view.EntryId = common.EntryId;
  CopyFormLists(view, form);
}

}  // namespace

Parsed<DayViewRequest> ParseDayView(const ParseInput& in, std::string& workingText) {
  Parsed<CalendarRequest> parsed = LookUpCalendarRequest(in, workingText, {"year", "month", "day"});
  if (auto* refusal = std::get_if<Refusal>(&parsed)) return *refusal;
  CalendarRequest& request = std::get<CalendarRequest>(parsed);
  return DayViewRequest{request.Date, std::move(request.Lists), in.RequestText};
}

Parsed<WeekViewRequest> ParseWeekView(const ParseInput& in, std::string& workingText) {
  Parsed<CalendarRequest> parsed = LookUpCalendarRequest(in, workingText, {"year", "month", "day"});
  if (auto* refusal = std::get_if<Refusal>(&parsed)) return *refusal;
  CalendarRequest& request = std::get<CalendarRequest>(parsed);
  return WeekViewRequest{request.Date, std::move(request.Lists), in.RequestText};
}

Parsed<MonthViewRequest> ParseMonthView(const ParseInput& in, std::string& workingText) {
  Parsed<CalendarRequest> parsed = LookUpCalendarRequest(in, workingText, {"year", "month"});
  if (auto* refusal = std::get_if<Refusal>(&parsed)) return *refusal;
  CalendarRequest& request = std::get<CalendarRequest>(parsed);

  MonthViewRequest view;
  view.Date = request.Date;
  view.Lists = std::move(request.Lists);
  view.FirstWeekday = WeekdayNumber(view.Date.Value);
  view.EndCell = view.FirstWeekday + MonthLength(view.Date.Value.Year, view.Date.Value.Month);
  return view;
}

Parsed<SelectViewRequest> ParseSelectView(const ParseInput& in, std::string& workingText) {
  const auto found = LookUpParameters(workingText, {"year", "month", "day", "useridlist", "groupidlist", "viewold"});
  if (!found) return MissingParameter();
  const std::vector<std::string>& values = *found;
  const auto converted = ConvertDate(values[0], values[1], values[2], &in.Today);
  if (!converted) return InvalidParameter();

  SelectViewRequest view;
  view.Date = *converted;
  view.UserIdList = IdList(values[3]);
  view.GroupIdList = IdList(values[4]);
  view.ViewOld = values[5];
  return view;
}

Parsed<AppointmentFormRequest> ParseAppointmentView(const ParseInput& in, std::string& workingText) {
  const auto date = LookUpParameters(workingText, {"year", "month", "day"});
  if (!date) return MissingParameter();
  const auto timeSlot = LookUpTimeSlot(workingText);
  if (!timeSlot) return MissingParameter();
  const auto duration = LookUpParameters(workingText, {"duration"});
  if (!duration) return MissingParameter();
  const auto form = LookUpFormLists(workingText);
  if (!form) return MissingParameter();

  const auto common = ConvertFormCommon(in, *date, *form);
  if (!common) return InvalidParameter();
  const auto slot = ConvertNoneOrInteger(*timeSlot);
  const auto length = ConvertNoneOrInteger((*duration)[0]);
  if (!slot || !length) return InvalidParameter();

  AppointmentFormRequest view;
  FillFormCommon(in, view, *common, *form);
  view.TimeSlot = *slot;
  view.Duration = *length;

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
    const auto found = LookUpParameters(
        workingText, {"yearold", "monthold", "dayold", "durationold", "useridlistold", "groupidlistold", "entry"});
    if (!found) return MissingParameter();
    const std::vector<std::string>& old = *found;
    const auto storedDate = ConvertDate(old[0], old[1], old[2], nullptr);
    if (!storedDate) return InvalidParameter();
    view.Stored = StoredPlace{*storedDate, startOld.Value, old[3], IdList(old[4]), IdList(old[5])};
    view.EntryText = old[6];
  }
  return view;
}

Parsed<NoteFormRequest> ParseNoteView(const ParseInput& in, std::string& workingText) {
  const auto date = LookUpParameters(workingText, {"year", "month", "day"});
  if (!date) return MissingParameter();
  const auto timeSlot = LookUpTimeSlot(workingText);
  if (!timeSlot) return MissingParameter();
  const auto form = LookUpFormLists(workingText);
  if (!form) return MissingParameter();

  const auto common = ConvertFormCommon(in, *date, *form);
  if (!common) return InvalidParameter();
  const auto slot = ConvertNoneOrInteger(*timeSlot);
  if (!slot) return InvalidParameter();

  NoteFormRequest view;
  FillFormCommon(in, view, *common, *form);
  view.TimeSlot = *slot;
  return view;
}

Parsed<DailyFormRequest> ParseDailyView(const ParseInput& in, std::string& workingText) {
  const auto found = LookUpParameters(workingText, {"year", "month", "day", "duration"});
  if (!found) return MissingParameter();
  const std::vector<std::string>& values = *found;
  const auto form = LookUpFormLists(workingText);
  if (!form) return MissingParameter();

  const auto common = ConvertFormCommon(in, values, *form);
  if (!common) return InvalidParameter();
  const auto length = ConvertNoneOrInteger(values[3]);
  if (!length) return InvalidParameter();

  DailyFormRequest view;
  FillFormCommon(in, view, *common, *form);
  view.Duration = *length;
  return view;
}

Parsed<PreferencesViewRequest> ParsePreferencesView(const ParseInput&, std::string&) {
  return PreferencesViewRequest{};
}
