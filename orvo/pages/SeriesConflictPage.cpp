/*
 * Builds the page shown when dates of a repeating appointment clash, with two ways out as forms.
 * Both forms resend the whole change as hidden fields made by SeriesFormFields: one adds the
 * clashing dates to the dates to leave out, the other drops the hour and lets the viewer pick a
 * start that is free on every date. The change itself is the single source of these fields, so a
 * field added to the appointment form has to be added there too, or it is lost on resending.
 */
#include "orvo/pages/SeriesConflictPage.h"

#include "orvo/calendar/TimeGrid.h"
#include "orvo/pages/ConflictPage.h"
#include "orvo/pages/Html.h"
#include "orvo/pages/Template.h"
#include "orvo/store/ListHelpers.h"

namespace {

// Gives the value of the "repeat" field. A monthly rule by weekday has two words, because the last
// weekday of a month is told apart by its ordinal and not by a kind of its own.
const char* RepeatWord(const RepeatRule& rule) {
  switch (rule.Kind) {
    case RepeatKind::WorkingDays: return "workingdays";
    case RepeatKind::Weekly: return "weekly";
    case RepeatKind::MonthlyByDate: return "monthly";
    case RepeatKind::MonthlyByWeekday:
      return rule.Ordinal == LastWeekdayOrdinal ? "monthlylastweekday" : "monthlyweekday";
    case RepeatKind::Yearly: return "yearly";
  }
  // Reached when Kind holds none of the listed values; the field is then sent empty.
  return "";
}

// Bit d of the mask stands for weekday number d, from 1 to 7, and bit 0 is ignored. A mask of 34
// has bits 1 and 5 set and gives "1,5"; a mask of 0 gives an empty text.
std::string WeekdayNumbers(uint32_t weekdays) {
  std::string list;
  for (int32_t d = 1; d <= 7; ++d)
    if ((weekdays >> d) & 1u) list += (list.empty() ? "" : ",") + NumberText(d);
  return list;
}

// "2027-06-30", as a date field sends it.
std::string FieldDate(const Date& date) {
  // The cuts rely on the compact form being eight digits, year first: "20270630" is split into
  // "2027", "06" and "30".
  const std::string compact = CompactDate(date);
  return compact.substr(0, 4) + "-" + compact.substr(4, 2) + "-" + compact.substr(6, 2);
}

std::string LongDate(const Date& date) {
  return std::string(DayNames[WeekdayNumber(date)]) + " " + DateInWords(date);
}

// "1 date", "3 dates".
std::string CountedDates(size_t count) {
  return NumberText(static_cast<int64_t>(count)) + (count == 1 ? " date" : " dates");
}

// Makes one list item per clashing date, with the entries in the way as a nested list. The LI
// elements are left unclosed, which HTML allows.
std::string ClashedDates(const SiteConfig& site, const Viewer& viewer, const std::vector<DatedClashes>& clashes) {
  std::string items;
  for (const DatedClashes& clash : clashes)
    items += "<LI class=\"series-clash\"><B>" + LongDate(clash.Day) + "</B><UL>" +
             ConflictItems(site, viewer, clash.Clashes) + "</UL>";
  return items;
}

// Dates left out earlier come first, then the clashing ones, so a second round through this page
// keeps what the first one dropped. With 20270630 left out before and a clash on 20270707 the
// result is "20270630,20270707". Nothing is sorted or checked for duplicates.
std::string LeaveOutList(const AppointmentChange& action, const std::vector<DatedClashes>& clashes) {
  std::string list;
  auto add = [&list](const Date& date) { list += (list.empty() ? "" : ",") + CompactDate(date); };
  for (const Date& date : action.LeaveOut) add(date);
  for (const DatedClashes& clash : clashes) add(clash.Day);
  return list;
}

using FormFields = std::vector<std::pair<std::string, std::string>>;

// The whole add (or change) again, leaving out the given dates.
FormFields SeriesFormFields(const Viewer& viewer, const AppointmentChange& action, const std::string& leaveOut) {
  // Both values count slots and are split into form fields below. A start of 9 * SlotsPerHour + 1
  // becomes 9 hours and MinutesPerSlot minutes; a duration of SlotsPerDay + 2 * SlotsPerHour
  // becomes 1 day, 2 hours and 0 minutes.
  const int32_t start = action.Start.Value, duration = action.Duration.Value;
  // The list is filled as for an add: the old start, duration and entry id are "None" and the old
  // date equals the new one. An edit overwrites these by name further down.
  FormFields fields = {
      {"userid", viewer.IdText},
      {"entrytype", "1"},
      {"year", YearText(action.Date.Value)},
      {"month", MonthText(action.Date.Value)},
      {"day", DayText(action.Date.Value)},
      {"yearold", YearText(action.Date.Value)},
      {"monthold", MonthText(action.Date.Value)},
      {"dayold", DayText(action.Date.Value)},
      {"timehours", NumberText(start / SlotsPerHour)},
      {"timeminutes", NumberText(start % SlotsPerHour * MinutesPerSlot)},
      {"durationdays", NumberText(duration / SlotsPerDay)},
      {"durationhours", NumberText(duration % SlotsPerDay / SlotsPerHour)},
      {"durationminutes", NumberText(duration % SlotsPerHour * MinutesPerSlot)},
      {"startold", "None"},
      {"durationold", "None"},
      {"entryidold", "None"},
      {"useridlist", action.UserIdList.Text()},
      {"groupidlist", action.GroupIdList.Text()},
      {"useridlistold", action.UserIdListOld.Text()},
      {"groupidlistold", action.GroupIdListOld.Text()},
      {"useridlistview", action.UserIdListView.Text()},
      {"groupidlistview", action.GroupIdListView.Text()},
      {"viewold", action.ViewOld},
      {"entry", action.Entry},
      {"leaveout", leaveOut},
  };
  // An edit names the stored entry and the scope but sends no repeat rule; an add has no stored
  // entry and sends the rule instead.
  if (action.Verb() == EntryVerb::Edit) {
    // The change again, for the same occurrences of the same series.
    for (auto& [name, value] : fields) {
      if (name == "yearold") value = action.OldDate.YearText;
      if (name == "monthold") value = MonthText(action.OldDate.Value);
      if (name == "dayold") value = action.OldDate.DayText;
      if (name == "startold") value = action.StartOld.Text;
      if (name == "durationold") value = action.DurationOld.Text;
      if (name == "entryidold") value = action.EntryIdOld.Text;
    }
    // Scope All is sent as "all" and every other scope as "following".
    fields.push_back({"seriesscope", action.Scope == SeriesScope::All ? "all" : "following"});
    // An id of 0 stands for no series, so the field is left out.
    if (action.SeriesId != 0) fields.push_back({"seriesid", NumberText(action.SeriesId)});
  } else {
    // An add must carry a repeat rule here, as the optional is read without a test.
    for (auto& field : RepeatFields(*action.Repeat)) fields.push_back(field);
  }
  return fields;
}

// Values are escaped because they can hold text typed by the viewer, such as the entry. Names go
// in as they are, since they come from the literals in this file.
std::string HiddenFields(const FormFields& fields) {
  std::string html;
  for (const auto& [name, value] : fields)
    html += "<input type=\"hidden\" name=\"" + name + "\" value=\"" + HtmlAttribute(value) + "\">\n";
  return html;
}

// The series as sent, with the clashing dates left out.
std::string SaveWithoutFields(const Viewer& viewer, const AppointmentChange& action,
                              const std::vector<DatedClashes>& clashes) {
  return HiddenFields(SeriesFormFields(viewer, action, LeaveOutList(action, clashes)));
}

// The series as sent but for its hour, which the chosen start gives.
std::string MoveFields(const Viewer& viewer, const AppointmentChange& action) {
  // No clashes are passed, so just the dates left out earlier stay out: the offered starts are
  // free on the dates that clash now.
  FormFields fields = SeriesFormFields(viewer, action, LeaveOutList(action, {}));
  // The radio buttons of MoveChoices send "timehours" themselves; keeping the hidden field would
  // send the name twice. The hidden "timeminutes" stays, so the offered starts have to share the
  // minutes of the start that was sent.
  std::erase_if(fields, [](const auto& field) { return field.first == "timehours"; });
  return HiddenFields(fields);
}

// One choice per start free on every date, or a line saying there is none.
std::string MoveChoices(const std::vector<int32_t>& starts, int32_t duration) {
  if (starts.empty()) return "<p>No time of day is free for everyone on every date within working hours.</p>";
  std::string html;
  // The end time wraps at midnight: a start at 23 hours with a duration of 2 hours shows an end at
  // 1 hour. "required" makes the browser insist on a choice before it sends the form.
  for (const int32_t start : starts)
    html += "<label><input type=\"radio\" name=\"timehours\" value=\"" + NumberText(start / SlotsPerHour) +
            "\" required> " + SlotTimeText(start) + " - " + SlotTimeText((start + duration) % SlotsPerDay) +
            "</label>\n";
  return html;
}

}  // namespace

// A weekly rule with interval 2, weekday mask 34, no end date and a count of 10 gives
// repeat=weekly, repeatevery=2, repeatdays=1,5, repeatend=count and repeatcount=10.
std::vector<std::pair<std::string, std::string>> RepeatFields(const RepeatRule& rule) {
  std::vector<std::pair<std::string, std::string>> fields = {{"repeat", RepeatWord(rule)},
                                                             {"repeatevery", NumberText(rule.Interval)}};
  if (rule.Kind == RepeatKind::Weekly) fields.push_back({"repeatdays", WeekdayNumbers(rule.Weekdays)});
  // A rule ends by date or by count; when Until is set it wins and Count is not sent.
  if (rule.Until) {
    fields.push_back({"repeatend", "date"});
    fields.push_back({"repeatuntil", FieldDate(*rule.Until)});
  } else {
    fields.push_back({"repeatend", "count"});
    fields.push_back({"repeatcount", NumberText(rule.Count)});
  }
  return fields;
}

// The action must have its Repeat set for an edit as well as for an add, because the rule is
// always shown in words. The steps refer to the arguments, which therefore have to live until
// WritePage returns.
Answer WriteSeriesConflictPage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                               const AppointmentChange& action, const ShowSeriesClash& found) {
  const std::vector<DatedClashes>& clashes = found.Clashes;
  return WritePage(
      site, files, viewer, "seriesconflicttemplate.htm", "seriesconflict.htm",
      {Placeholder("***YEAR***", [&] { return PageText(action.Date.YearText); }),
       Placeholder("***MONTH***", [&] { return PageText(MonthText(action.Date.Value)); }),
       Placeholder("***DAY***", [&] { return PageText(action.Date.DayText); }),
       Placeholder("***USER_ID***", [&] { return UserIdValueOf(viewer); }),
       Placeholder("***VIEW_USER_LIST***", [&] { return PageText(action.UserIdListView.Text()); }),
       Placeholder("***VIEW_GROUP_LIST***", [&] { return PageText(action.GroupIdListView.Text()); }),
       Placeholder("***RULE_IN_WORDS***", [&] { return PageText(RuleInWords(*action.Repeat)); }),
       Placeholder("***CLASH_COUNT***", [&] { return NumberText(static_cast<int64_t>(clashes.size())); }),
       Placeholder("***CLASH_DATES***", [&] { return CountedDates(clashes.size()); }),
       Placeholder("***SERIES_CLASHES***", [&] { return ClashedDates(site, viewer, clashes); }),
       Placeholder("***SAVE_WITHOUT_FIELDS***", [&] { return SaveWithoutFields(viewer, action, clashes); }),
       Placeholder("***MOVE_FIELDS***", [&] { return MoveFields(viewer, action); }),
       Placeholder("***SERIES_MOVES***", [&] { return MoveChoices(found.FreeStarts, action.Duration.Value); }),
       Placeholder("***MOVE_DISABLED***", [&] { return std::string(found.FreeStarts.empty() ? "disabled" : ""); }),
       Placeholder("***ACTION***", [&] {
         // This is the same Verb test as in SeriesFormFields, so the action sent fits the fields
         // sent with it.
         return std::string(action.Verb() == EntryVerb::Edit ? "Edit_Appointment" : "Add_Appointment");
       }),
       Placeholder("***ORVO_PATH***", [&site] { return OrvoPathValue(site); }),
       Placeholder("***METHOD***", [&] { return MethodValueOf(viewer); })});
}
