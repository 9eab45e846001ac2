// The day page: one day of the chosen diaries, its reminders and its time list.
#include "orvo/pages/DayPage.h"

#include "base/Errors.h"
#include "orvo/pages/Lists.h"
#include "orvo/views/Names.h"
#include "orvo/pages/Template.h"
#include "orvo/pages/EntryLinks.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/views/SpanView.h"

namespace {

constexpr const char* TodayColour = "#FF9898";
constexpr const char* OtherDayColour = "#E7E7E7";

// DayNames is read only for weekday numbers 1 to 7; for another number the name stays empty. The
// month is written from the date's value, the day and year as they were sent.
std::string FullDate(const SentDate& date) {
  const int32_t weekday = WeekdayNumber(date.Value);
  const std::string dayName = weekday >= 1 && weekday <= 7 ? DayNames[weekday] : "";
  return PageText(dayName + " " + date.DayText + " " + MonthText(date.Value) + " " + date.YearText);
}

// Adds one entry of the time list to block. An appointment shows its start and end, such as 10:00
// - 11:30, and its text in bold; another kind shows the start alone. The start is daySlot, passed
// by the caller, not a field of the entry.
void AppendEntryBlock(const EntryLinkFrame& links, std::string& block, const EntryRow& entry, int32_t daySlot) {
  const bool appointment = entry.Kind == EntryKind::Appointment;
  block += "<FONT COLOR=\"RED\">";
  block += SlotTimeText(daySlot);
  if (appointment) (block += " - ") += SlotTimeText(daySlot + entry.Duration);
  block += "</FONT><BR>";
  // Leaves the link open: the names that follow become its text, and the closing tag is written
  // here.
  AppendEntryLink(block, links, entry);
  AppendPageText(block, entry.Names);
  block += "</A>: ";
  if (appointment) block += "<B>";
  AppendPageText(block, entry.Text);
  block += "<BR>";
  if (appointment) block += "</B>";
}

// The one line that says what the action before this page did.
std::string DoneLine(RequestKind done) {
  // In the request kinds, Daily4 is an absence and Daily5 an all-day event. A kind without a row,
  // such as a plain view, gives no line at all.
  static const struct {
    RequestKind Kind;
    const char* Text;
  } lines[] = {
      {RequestKind::AddAppointment, "The appointment was added."},
      {RequestKind::EditAppointment, "The appointment was changed."},
      {RequestKind::DeleteAppointment, "The appointment was deleted."},
      {RequestKind::AddTimedNote, "The timed note was added."},
      {RequestKind::EditTimedNote, "The timed note was changed."},
      {RequestKind::DeleteTimedNote, "The timed note was deleted."},
      {RequestKind::AddGeneralNote, "The reminder was added."},
      {RequestKind::EditGeneralNote, "The reminder was changed."},
      {RequestKind::DeleteGeneralNote, "The reminder was deleted."},
      {RequestKind::AddDaily4, "The absence was added."},
      {RequestKind::EditDaily4, "The absence was changed."},
      {RequestKind::DeleteDaily4, "The absence was deleted."},
      {RequestKind::AddDaily5, "The all-day event was added."},
      {RequestKind::EditDaily5, "The all-day event was changed."},
      {RequestKind::DeleteDaily5, "The all-day event was deleted."},
  };
  for (const auto& line : lines)
    if (line.Kind == done) return std::string("<p class=\"done\" role=\"status\">") + line.Text + "</p>";
  return {};
}

}  // namespace

// A day without reminders gives an empty string, so the heading does not stand alone.
std::string RemindersHtml(const EntryLinkFrame& links, const EntryTable& dayNotes) {
  if (dayNotes.empty()) return {};
  std::string block = "<FONT COLOR=\"RED\">Reminders:</FONT><BR>";
  for (size_t i = 0; i < dayNotes.size(); ++i) {
    const EntryRow& entry = dayNotes[i];
    // Separates the entries: the first follows the heading directly.
    if (i > 0) block += "<P>";
    AppendEntryLink(block, links, entry);
    AppendPageText(block, entry.Names);
    block += "</A>: ";
    AppendPageText(block, entry.Text);
    block += "<BR>";
  }
  return block;
}

// Every kind but Away reads "All day", the same split by which SpansHtml picks the item's class.
std::string SpanLabel(const EntryRow& span) { return span.Kind == EntryKind::Away ? "Away" : "All day"; }

// Without spans not even the empty list element is written. Each item has its label and names
// inside the link, then the text and the dates.
std::string SpansHtml(const EntryLinkFrame& links, const EntryTable& spans) {
  if (spans.empty()) return {};
  std::string block = "<ul class=\"spans\">";
  for (const EntryRow& span : spans) {
    block += span.Kind == EntryKind::Away ? "<li class=\"span away\">" : "<li class=\"span all-day\">";
    AppendEntryLink(block, links, span);
    block += "<b>" + SpanLabel(span) + ":</b> ";
    AppendPageText(block, span.Names);
    block += "</A> \xE2\x80\x94 ";
    // A span without text drops the comma too, so the dates follow the dash directly.
    if (!span.Text.empty()) {
      AppendPageText(block, span.Text);
      block += ", ";
    }
    // The row gives the first day; the last one is worked out from the row by SpanRowLastDay.
    AppendPageText(block, SpanDatesText(span.Day, SpanRowLastDay(span)));
    block += "</li>";
  }
  return block + "</ul>";
}

// Keeps the order of day.Times and of the entries in each, without sorting.
std::string TimeListHtml(const EntryLinkFrame& links, const DayModel& day) {
  std::string result;
  for (const TimedEntries& time : day.Times) {
    for (const EntryRow& entry : time.Entries) {
      // Tests the result rather than an index, because entries are spread over several times: two
      // at one time and one at the next make two separators, and a time without entries adds none.
      if (!result.empty()) result += "<P>";
      AppendEntryBlock(links, result, entry, time.Slot);
    }
  }
  return result;
}

// Leaves Shown and Series for the caller to set, as WriteDayPage does.
EntryLinkFrame LinksOf(const SiteConfig& site, const Viewer& viewer, const std::string& viewOld,
                       const IdList& userIdList, const IdList& groupIdList) {
  return EntryLinkFrame{site.ScriptUrl, viewer.IdText, viewOld, userIdList.Text(), groupIdList.Text()};
}

std::string DayColour(bool today) {
  return today ? TodayColour : OtherDayColour;
}

// A refresh of 0 or less gives no tag, so the page does not reload itself. With 300 the browser
// loads the query's page after 300 seconds. The query stands inside a quoted attribute and is
// escaped for that.
std::string ReloadLine(const SiteConfig& site, int32_t refresh, const std::string& query) {
  if (refresh <= 0) return "";
  return "<META HTTP-EQUIV=\"Refresh\" CONTENT=\"" + NumberText(refresh) + ";URL=" + OrvoPathValue(site) + "?" +
         HtmlAttribute(query) + "\">";
}

// The name is the stem of three markers: NEXT_DAY gives NEXT_DAY(DAY), NEXT_DAY(MONTH) and
// NEXT_DAY(YEAR). The steps copy the date, because a caller may pass one that ends with the call,
// before the steps run.
void AddDatePartPlaceholders(std::vector<PlaceholderStep>& placeholders, const std::string& name, const SentDate& date) {
  placeholders.insert(placeholders.end(),
                      {Placeholder("***" + name + "(DAY)***", [date] { return PageText(date.DayText); }),
                       Placeholder("***" + name + "(MONTH)***", [date] { return PageText(MonthText(date.Value)); }),
                       Placeholder("***" + name + "(YEAR)***", [date] { return PageText(date.YearText); })});
}

// Unlike the date parts, these steps refer to site, viewer and frame, which must live until the
// page is written.
void AddPathPlaceholders(const SiteConfig& site, const Viewer& viewer, std::vector<PlaceholderStep>& placeholders,
                         const CalendarFrame& frame) {
  placeholders.insert(placeholders.end(),
                      {Placeholder("***ORVO_PATH***", [&site] { return OrvoPathValue(site); }),
                       Placeholder("***METHOD***", [&viewer] { return MethodValueOf(viewer); }),
                       Placeholder("***ORVO_PATH_AND_DATA***",
                                   [&] { return ReloadLine(site, frame.Refresh, frame.ReloadQuery); })});
}

// No list gives a default selection; a list that is present, even an empty one, goes through
// SelectionBy.
ListSelection MarkedBy(const std::optional<IdList>& list) {
  return list ? SelectionBy(*list) : ListSelection{};
}

// The option lists are built when their steps run, not here, so viewer and frame must still exist
// then.
void AddViewerPlaceholders(const Viewer& viewer,
                           std::vector<PlaceholderStep>& placeholders, const CalendarFrame& frame) {
  placeholders.insert(
      placeholders.end(),
      {Placeholder("***DONE***", [&frame] { return DoneLine(frame.Done); }),
       Placeholder("***USER_NAME***", [&viewer] { return PageText(PersonName(viewer.Name)); }),
       Placeholder("***USER_ID***", [&viewer] { return UserIdValueOf(viewer); }),
       Placeholder("***USER_LIST***", [&] { return BuildUserOptions(frame.People, MarkedBy(frame.MarkedUsers)); }),
       Placeholder("***GROUP_LIST***", [&] { return BuildGroupOptions(frame.People, MarkedBy(frame.MarkedGroups)); }),
       Placeholder("***USER_ID_LIST***", [&frame] { return PageText(frame.UserIdList.Text()); }),
       Placeholder("***GROUP_ID_LIST***", [&frame] { return PageText(frame.GroupIdList.Text()); })});
}

// Gathers the steps in order and hands them to WritePage. The date comes from page.Shown, the
// entries from page.Day, and the lists, reload and names from page.Frame.
Answer WriteDayPage(const SiteConfig& site, FileCache& files, const Viewer& viewer, const DayPageModel& page) {
  const DayModel& day = page.Day;
  const CalendarFrame& frame = page.Frame;
  const SentDate& shown = page.Shown;
  std::vector<PlaceholderStep> placeholders = {Placeholder("***FULL_DATE***", [&] { return FullDate(shown); })};
  AddDatePartPlaceholders(placeholders, "PREVIOUS_DAY", Sent(page.PreviousDay));
  AddDatePartPlaceholders(placeholders, "NEXT_DAY", Sent(page.NextDay));
  placeholders.insert(
      placeholders.end(),
      {Placeholder("***NAMES***", [&] { return PageText(frame.Names); }),
       Placeholder("***YEAR***", [&] { return PageText(shown.YearText); }),
       Placeholder("***MONTH***", [&] { return PageText(MonthText(shown.Value)); }),
       Placeholder("***DAY***", [&] { return PageText(shown.DayText); })});
  AddPathPlaceholders(site, viewer, placeholders, frame);
  AddViewerPlaceholders(viewer, placeholders, frame);
  // The steps for the day's data refer to this local, so it must be complete before WritePage and
  // live until it returns.
  EntryLinkFrame links = LinksOf(site, viewer, "Day", frame.UserIdList, frame.GroupIdList);
  links.Shown = shown;
  links.Series = frame.Series;
  // Spans and reminders share one place in the template, spans first; the timed entries have their
  // own.
  placeholders.insert(placeholders.end(),
                      {Placeholder("***DAY_DATA***", [&] { return SpansHtml(links, day.Spans) + RemindersHtml(links, day.DayNotes); }),
                       Placeholder("***TIME_DATA***", [&] { return TimeListHtml(links, day); }),
                       Placeholder("***COLOUR***", [&] { return DayColour(WrittenAs(shown, frame.Today)); })});
  return WritePage(site, files, viewer, "daytemplate.htm", "day.htm", placeholders);
}
