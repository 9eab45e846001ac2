// The conflict page: a new or changed appointment clashes with participants' diaries.
#include "orvo/pages/ConflictPage.h"

#include "orvo/pages/Template.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/calendar/TimeGrid.h"

namespace {

std::string ItemHead(const ClashReport& report) {
  if (report.Id > 0) return "<LI><B>" + PageText(report.Name) + "</B> has an appointment at ";
  return "<LI>The <B>" + PageText(report.Name) + "</B> group has an appointment at ";
}

// The day page of the clash date showing only that user's or group's diary.
std::string DayLink(const SiteConfig& site, const Viewer& viewer, int32_t id, const Date& date) {
  const std::string day = UrlArgument(DayText(date));
  const std::string month = UrlArgument(MonthText(date));
  const std::string year = UrlArgument(YearText(date));
  return "(<A HREF = \"" + OrvoPathValue(site) + "?" + "day=" + day + "&" + "month=" + month + "&" + "year=" + year +
         "&" + "userid=" + UrlArgument(viewer.IdText) + "&" + "view=Day" + "&" + (id > 0 ? "useridlist=" : "groupidlist=") +
         std::to_string(id) + "\">View</A>)" + "<P>";
}

// "5 March 2026"
std::string ShortDate(const Date& date) { return DayText(date) + " " + MonthText(date) + " " + YearText(date); }

// Where a span of length slots from slot on date ends: its day, when another than
// date's, and its time; an end at midnight is 24:00 of the day before.
struct SpanEnd {
  std::optional<Date> OtherDay;
  std::string Time;
};

SpanEnd EndOfSpan(const Date& date, int32_t slot, int32_t length) {
  const int32_t end = slot + length;
  const int32_t endDay = (end - 1) / SlotsPerDay;
  SpanEnd spanEnd{std::nullopt, SlotTimeText(end - endDay * SlotsPerDay)};
  if (endDay > 0) {
    Date endDate = date;
    StepForward(endDate, endDay);
    spanEnd.OtherDay = endDate;
  }
  return spanEnd;
}

// Who, from when to when, and what: "Anna Berg has an appointment at 10:00 on 5 March
// 2026 until 11:30: “Budget” (View)".
std::string ClashItem(const SiteConfig& site, const Viewer& viewer, const ClashReport& report) {
  const ClashingAppointment& clash = *report.Appointment;
  const Date& date = clash.StartDate;
  std::string item = ItemHead(report) + SlotTimeText(clash.StartSlot) + " on " + PageText(ShortDate(date)) + " ";
  if (clash.Found && clash.Length > 0) {
    const SpanEnd end = EndOfSpan(date, clash.StartSlot, clash.Length);
    item += "until " + end.Time;
    if (end.OtherDay) item += " on " + PageText(ShortDate(*end.OtherDay));
    item += ": &ldquo;" + PageText(clash.Text) + "&rdquo; ";
  }
  return item + DayLink(site, viewer, report.Id, date);
}

// "<B>Anna Berg</B> is away until Friday 19 December 2025 (holiday)".
std::string AwayItem(const SiteConfig& site, const Viewer& viewer, const ClashReport& report) {
  const StoredSpan& span = report.Away->Span;
  const std::string name = PageText(report.Name);
  std::string item = report.Id > 0 ? "<LI><B>" + name + "</B> is away" : "<LI>The <B>" + name + "</B> group is away";
  item += span.First == span.Last ? " on " : " until ";
  item += PageText(std::string(DayNames[WeekdayNumber(span.Last)]) + " " + DayText(span.Last) + " " +
                   MonthText(span.Last) + " " + YearText(span.Last));
  if (!report.Away->Text.empty()) item += " (" + PageText(report.Away->Text) + ")";
  return item + " " + DayLink(site, viewer, report.Id, span.First);
}

// The block between a pair of markers shows only for its own verb.
std::string MarkerUnless(bool shown, const char* marker) { return shown ? std::string() : std::string(marker); }

// A free time link's argument: as UrlArgument, with "~" percent-encoded too.
std::string FreeTimeArgument(const std::string& text) {
  std::string argument;
  for (const char c : UrlArgument(text)) argument += c == '~' ? std::string("%7E") : std::string(1, c);
  return argument;
}

// The appointment form at the free time, filled with the action's values. After a
// change, it is the change form of the same entry (saving moves it); after an add, the
// form for a new appointment that replaces the notes the add was stored as.
std::string FormLink(const SiteConfig& site, const std::string& userIdText, const AppointmentChange& action,
                     const FreeTime& free) {
  const bool changing = action.Verb() == EntryVerb::Edit;
  std::vector<std::pair<std::string, std::string>> pairs = {
      {"view", changing ? "Edit_Appointment" : "Add_Appointment"},
      {"userid", userIdText},
      {"year", YearText(free.Date)},
      {"month", MonthText(free.Date)},
      {"day", DayText(free.Date)},
      {"timeslot", NumberText(free.Slot)},
      {"duration", NumberText(action.Duration.Value)},
      {"entryid", changing ? action.EntryIdOld.Text : "None"},
      {"viewold", action.ViewOld},
      {"useridlist", action.UserIdList.Text()},
      {"groupidlist", action.GroupIdList.Text()},
      {"useridlistview", action.UserIdListView.Text()},
      {"groupidlistview", action.GroupIdListView.Text()},
      {"entry", action.Entry},
  };
  if (changing) {
    pairs.insert(pairs.end(), {{"yearold", action.OldDate.YearText},
                               {"monthold", MonthText(action.OldDate.Value)},
                               {"dayold", action.OldDate.DayText},
                               {"startold", action.StartOld.Text},
                               {"durationold", action.DurationOld.Text},
                               {"useridlistold", action.UserIdListOld.Text()},
                               {"groupidlistold", action.GroupIdListOld.Text()}});
  } else if (!action.StoredNotes.Empty()) {
    pairs.push_back({"clashnotes", NumberText(action.StoredNotes.First) + "-" + NumberText(action.StoredNotes.Last)});
  }
  std::string query;
  for (const auto& [name, value] : pairs) query += (query.empty() ? "" : "&amp;") + name + "=" + FreeTimeArgument(value);
  return OrvoPathValue(site) + "?" + query;
}

// "Monday 3 June 2024"
std::string LongDate(const Date& date) {
  return std::string(DayNames[WeekdayNumber(date)]) + " " + DayText(date) + " " + MonthText(date) + " " +
         YearText(date);
}

std::string FreeTimeText(const FreeTime& free, int32_t duration) {
  const SpanEnd end = EndOfSpan(free.Date, free.Slot, duration);
  return LongDate(free.Date) + ", " + SlotTimeText(free.Slot) + " - " +
         (end.OtherDay ? LongDate(*end.OtherDay) + ", " : std::string()) + end.Time;
}

// One list item with a link to the filled appointment form per free time, or one saying
// none was found.
std::string FreeTimeItems(const SiteConfig& site, const std::string& userIdText, const AppointmentChange& action,
                          const std::vector<FreeTime>& found) {
  if (found.empty())
    return "<LI>No time in the next " + NumberText(FreeTimesDays) +
           " days is free for everyone for the whole appointment within working hours.";
  std::string items;
  for (const FreeTime& free : found)
    items += "<LI><A HREF = \"" + FormLink(site, userIdText, action, free) + "\">" + FreeTimeText(free, action.Duration.Value) + "</A>";
  return items;
}

}  // namespace

std::string ConflictItems(const SiteConfig& site, const Viewer& viewer, const std::vector<ClashReport>& clashes) {
  std::string items;
  for (const ClashReport& report : clashes)
    items += report.Appointment ? ClashItem(site, viewer, report) : AwayItem(site, viewer, report);
  return items;
}

Answer WriteConflictPage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                         const AppointmentChange& action, const ConflictModel& conflict) {
  const bool adding = action.Verb() == EntryVerb::Add;
  const bool editing = action.Verb() == EntryVerb::Edit;
  return WritePage(site, files, viewer, "conflicttemplate.htm", "conflict.htm",
            {Placeholder("***YEAR***", [&] { return PageText(action.Date.YearText); }),
             Placeholder("***MONTH***", [&] { return PageText(MonthText(action.Date.Value)); }),
             Placeholder("***DAY***", [&] { return PageText(action.Date.DayText); }),
             Placeholder("***USER_ID***", [&] { return UserIdValueOf(viewer); }),
             Placeholder("***OLD_USER_LIST***", [&] { return PageText(action.UserIdList.Text()); }),
             Placeholder("***OLD_GROUP_LIST***", [&] { return PageText(action.GroupIdList.Text()); }),
             Placeholder("***VIEW_USER_LIST***", [&] { return PageText(action.UserIdListView.Text()); }),
             Placeholder("***VIEW_GROUP_LIST***", [&] { return PageText(action.GroupIdListView.Text()); }),
             Placeholder("***USER_CONFLICTS***", [&] { return ConflictItems(site, viewer, conflict.Clashes); }),
             Placeholder("***FREE_TIMES***",
                         [&] { return FreeTimeItems(site, viewer.IdText, action, conflict.FreeTimes); }),
             Placeholder("***START_ADD_COMMENT***", [=] { return MarkerUnless(adding, "<!--"); }),
             Placeholder("***END_ADD_COMMENT***", [=] { return MarkerUnless(adding, "-->"); }),
             Placeholder("***START_EDIT_COMMENT***", [=] { return MarkerUnless(editing, "<!--"); }),
             Placeholder("***END_EDIT_COMMENT***", [=] { return MarkerUnless(editing, "-->"); }),
             Placeholder("***ORVO_PATH***", [&site] { return OrvoPathValue(site); }),
             Placeholder("***METHOD***", [&] { return MethodValueOf(viewer); })});
}
