// Each parser looks its parameters up in table order (a missing required one gives
// error005), then converts them (an invalid one gives error004), and only then makes
// its record and fills it.
#include "orvo/request/ViewParsers.h"

#include <initializer_list>
#include <vector>

#include "base/IniFile.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/store/Spans.h"
#include "orvo/store/Preferences.h"
#include "orvo/request/Params.h"
#include "orvo/request/ViewBuild.h"
#include "orvo/store/DayNotes.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/Loading.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/store/StoreLayout.h"
#include "orvo/calendar/Dates.h"
#include "orvo/calendar/TimeGrid.h"

namespace {

// The members of the listed groups join the user list, each once, after its own items.
std::string WithGroupMembers(const SiteConfig& site, FileCache& files, const std::string& userIdList,
                             const std::string& groupIdList) {
  std::string users;
  ForEachListId(userIdList, [&users](const std::string& item, int32_t) { users += (users.empty() ? "" : ",") + item; });
  ForEachListId(groupIdList, [&](const std::string& item, int32_t) {
    for (int32_t member : ReadIdFile(files, MembershipFilePath(site.AdminPath, item)))
      if (member > 0 && !ListContains(users, member)) users += (users.empty() ? "" : ",") + NumberText(member);
  });
  return users.empty() ? userIdList : users;
}

// The optional lists of the calendar views: a list given in the request is kept as
// it is, even empty; an absent one comes from the preference file. Groups bring their
// members when "groupshow" is "members", or, without it, when the lists come from
// the preference file and it chose so.
void LookUpViewLists(const ParseInput& in, const ViewPreferences& preferences, std::string& workingText,
                     std::string& userIdList, std::string& groupIdList) {
  const Parameter users = GetParameter("useridlist", workingText);
  const Parameter groups = GetParameter("groupidlist", workingText);
  const Parameter groupShow = GetParameter("groupshow", workingText);
  userIdList = users.Found ? users.Value : preferences.Users;
  groupIdList = groups.Found ? groups.Value : preferences.Groups;
  const bool members = groupShow.Found ? groupShow.Value == "members" : !users.Found && !groups.Found && preferences.Members;
  if (members) userIdList = WithGroupMembers(in.Site, in.Files, userIdList, groupIdList);
}

// The fields every entry form shares, in lookup order after the date.
struct FormLists {
  std::string EntryId, ViewOld, UserIdList, GroupIdList, UserIdListView, GroupIdListView;
};

// Entries are stored only at the slots of a day; no text can exist elsewhere.
bool IsDaySlot(int32_t slot) { return slot >= 0 && slot < SlotsPerDay; }

// What a calendar view request gives.
struct CalendarRequest {
  SentDate Date;
  std::string UserIdList, GroupIdList;
  int32_t Refresh = 60;
};

// The date texts in the order of names, then the optional lists; only then the date
// converts. Without a "day" name the date is the month's first day.
Parsed<CalendarRequest> LookUpCalendarRequest(const ParseInput& in, std::string& workingText,
                                              std::initializer_list<const char*> names) {
  std::vector<std::string> date;
  if (!LookUpParameters(workingText, names, date)) return MissingParameter();
  const ViewPreferences preferences = ReadViewPreferences(in.Site, in.Asker);
  CalendarRequest request;
  request.Refresh = preferences.Refresh;
  LookUpViewLists(in, preferences, workingText, request.UserIdList, request.GroupIdList);
  const std::string dayText = date.size() > 2 ? date[2] : "1";
  const auto converted = ConvertDate(date[0], date[1], dayText, &in.Today);
  if (!converted) return InvalidParameter();
  request.Date = *converted;
  return request;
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
  SentDate Date;
  TextNumber EntryId;
};

bool ConvertFormCommon(const ParseInput& in, const std::vector<std::string>& date, const FormLists& form,
                       FormCommon& common) {
  const auto converted = ConvertDate(date[0], date[1], date[2], &in.Today);
  const auto entryId = ConvertNoneOrInteger(form.EntryId);
  if (!converted || !entryId) return false;
  common = {*converted, *entryId};
  return true;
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
  const CalendarRequest& request = std::get<CalendarRequest>(parsed);
  DayViewRequest view =
      BuildDayView(in.Site, in.Files, request.Date, request.UserIdList, request.GroupIdList, request.Refresh);
  view.ReloadQuery = in.RequestText;
  return view;
}

Parsed<WeekViewRequest> ParseWeekView(const ParseInput& in, std::string& workingText) {
  Parsed<CalendarRequest> parsed = LookUpCalendarRequest(in, workingText, {"year", "month", "day"});
  if (auto* refusal = std::get_if<Refusal>(&parsed)) return *refusal;
  const CalendarRequest& request = std::get<CalendarRequest>(parsed);
  WeekViewRequest view =
      BuildWeekView(in.Site, in.Files, request.Date, request.UserIdList, request.GroupIdList, request.Refresh);
  view.ReloadQuery = in.RequestText;
  return view;
}

Parsed<MonthViewRequest> ParseMonthView(const ParseInput& in, std::string& workingText) {
  Parsed<CalendarRequest> parsed = LookUpCalendarRequest(in, workingText, {"year", "month"});
  if (auto* refusal = std::get_if<Refusal>(&parsed)) return *refusal;
  const CalendarRequest& request = std::get<CalendarRequest>(parsed);

  MonthViewRequest view;
  view.Date = request.Date;
  view.UserIdList = request.UserIdList;
  view.GroupIdList = request.GroupIdList;
  view.FirstWeekday = WeekdayNumber(view.Date.Value);
  view.EndCell = view.FirstWeekday + MonthLength(view.Date.Value.Year, view.Date.Value.Month);
  return view;
}

Parsed<SelectViewRequest> ParseSelectView(const ParseInput& in, std::string& workingText) {
  std::vector<std::string> values;
  if (!LookUpParameters(workingText, {"year", "month", "day", "useridlist", "groupidlist", "viewold"}, values))
    return MissingParameter();
  const auto converted = ConvertDate(values[0], values[1], values[2], &in.Today);
  if (!converted) return InvalidParameter();

  SelectViewRequest view;
  view.Date = *converted;
  view.UserIdList = values[3];
  view.GroupIdList = values[4];
  view.ViewOld = values[5];
  view.Members = ReadViewPreferences(in.Site, in.Asker).Members;
  return view;
}

Parsed<AppointmentFormRequest> ParseAppointmentView(const ParseInput& in, std::string& workingText) {
  std::vector<std::string> date;
  if (!LookUpParameters(workingText, {"year", "month", "day"}, date)) return MissingParameter();
  std::string timeSlot;
  if (!LookUpTimeSlot(workingText, timeSlot)) return MissingParameter();
  std::vector<std::string> duration;
  if (!LookUpParameters(workingText, {"duration"}, duration)) return MissingParameter();
  FormLists form;
  if (!LookUpFormLists(workingText, form)) return MissingParameter();

  FormCommon common;
  if (!ConvertFormCommon(in, date, form, common)) return InvalidParameter();
  const auto slot = ConvertNoneOrInteger(timeSlot);
  const auto length = ConvertNoneOrInteger(duration[0]);
  if (!slot || !length) return InvalidParameter();

  AppointmentFormRequest view;
  FillFormCommon(in, view, common, form);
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
    std::vector<std::string> old;
    if (!LookUpParameters(workingText, {"yearold", "monthold", "dayold", "durationold", "useridlistold",
                                        "groupidlistold", "entry"},
                          old))
      return MissingParameter();
    const auto storedDate = ConvertDate(old[0], old[1], old[2], nullptr);
    if (!storedDate) return InvalidParameter();
    view.Stored = StoredPlace{*storedDate, startOld.Value, old[3], old[4], old[5]};
    view.EntryText = old[6];
  }
  // A new entry ("None") has no stored text to show; a proposed change shows the changed text.
  const auto owner = TextToInteger(FirstOwner(view.UserIdList, view.GroupIdList));
  if (owner && view.EntryId.Text != "None" && !view.Stored && IsDaySlot(view.TimeSlot.Value))
    view.EntryText = ReadAppointmentText(in.Site, in.Files, *owner, view.Date.Value, view.TimeSlot.Value, nullptr, view.EntryId.Text);
  return view;
}

Parsed<NoteFormRequest> ParseNoteView(const ParseInput& in, std::string& workingText) {
  std::vector<std::string> date;
  if (!LookUpParameters(workingText, {"year", "month", "day"}, date)) return MissingParameter();
  std::string timeSlot;
  if (!LookUpTimeSlot(workingText, timeSlot)) return MissingParameter();
  FormLists form;
  if (!LookUpFormLists(workingText, form)) return MissingParameter();

  FormCommon common;
  if (!ConvertFormCommon(in, date, form, common)) return InvalidParameter();
  const auto slot = ConvertNoneOrInteger(timeSlot);
  if (!slot) return InvalidParameter();

  NoteFormRequest view;
  FillFormCommon(in, view, common, form);
  view.TimeSlot = *slot;

  const auto owner = TextToInteger(FirstOwner(view.UserIdList, view.GroupIdList));
  if (owner && view.EntryId.Text != "None") {
    // Without a time the note is a day note.
    if (view.TimeSlot.Text == "None")
      view.EntryText = ReadDayNoteText(in.Site, in.Files, *owner, view.Date.Value, view.EntryId.Text);
    else if (IsDaySlot(view.TimeSlot.Value))
      view.EntryText = ReadTimedNoteText(in.Site, in.Files, *owner, view.Date.Value, view.TimeSlot.Value, view.EntryId.Text);
  }
  return view;
}

Parsed<DailyFormRequest> ParseDailyView(const ParseInput& in, std::string& workingText) {
  std::vector<std::string> values;
  if (!LookUpParameters(workingText, {"year", "month", "day", "duration"}, values)) return MissingParameter();
  FormLists form;
  if (!LookUpFormLists(workingText, form)) return MissingParameter();

  FormCommon common;
  if (!ConvertFormCommon(in, values, form, common)) return InvalidParameter();
  const auto length = ConvertNoneOrInteger(values[3]);
  if (!length) return InvalidParameter();

  DailyFormRequest view;
  FillFormCommon(in, view, common, form);
  view.Duration = *length;
  if (view.EntryId.Text != "None") {
    // The first listed diary that holds the span gives its text and kind.
    std::optional<StoredSpan> span;
    const auto find = [&](const std::string&, int32_t id) {
      if (!span) span = FindSpanAt(in.Site, in.Files, id, view.Date.Value, NumberText(view.EntryId.Value));
    };
    ForEachListId(view.UserIdList, find);
    ForEachListId(view.GroupIdList, find);
    if (span) {
      view.EntryText = SpanText(in.Site, in.Files, *span);
      view.Away = span->Kind == SpanKind::Away;
    }
  }
  return view;
}

Parsed<PreferencesViewRequest> ParsePreferencesView(const ParseInput& in, std::string&) {
  PreferencesViewRequest view;
  const std::string path = PreferenceFilePath(in.Site, in.Asker.IdText);
  if (!FileExists(path)) {
    view.Users = in.Asker.IdText;
    view.Groups = "0";
    view.Refresh = 60;
    return view;
  }
  // A file without the key means the user chose nobody, not themself.
  const IniFile file = IniFile::Read(path);
  view.Users = file.String("View", "users", "0");
  view.Groups = file.String("View", "groups", "0");
  view.Refresh = file.Integer("View", "refresh", 60);
  view.Members = file.Integer("View", "members", 0) == 1;
  return view;
}
