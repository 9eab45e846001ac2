// The main page: the user's next seven days, then the tiles a user starts from.
#include "orvo/pages/MainPage.h"

#include <vector>

#include "orvo/calendar/Dates.h"
#include "orvo/calendar/TimeGrid.h"
#include "orvo/pages/Template.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/views/DayView.h"
#include "orvo/pages/DayPage.h"
#include "orvo/views/SpanView.h"

namespace {

// The ampersands are already written as entities, so the result goes into an href as it is;
// escaping it again would break the link.
std::string DayAddress(const SiteConfig& site, const Viewer& viewer, const Date& day) {
  return OrvoPathValue(site) + "?view=Day&amp;userid=" + UrlArgument(viewer.IdText) + "&amp;year=" +
         UrlArgument(YearText(day)) + "&amp;month=" + UrlArgument(MonthText(day)) + "&amp;day=" +
         UrlArgument(DayText(day));
}

// The index is the day's position in the agenda, so the words are right only if the first day is
// today: 0 gives "Today, ", 1 gives "Tomorrow, ", and from 2 on the date stands alone.
std::string DayHeading(const Date& day, int index) {
  const std::string date = std::string(DayNames[WeekdayNumber(day)]) + " " + DayText(day) + " " + MonthText(day);
  if (index == 0) return "Today, " + date;
  if (index == 1) return "Tomorrow, " + date;
  return date;
}

// "10:00 - 11:30" for an appointment (its part on this day), "09:15" for a timed note.
std::string TimeOf(const EntryRow& entry, int32_t slot) {
  // Duration is added straight to the slot, so both count in the same unit. Other kinds show their
  // start only.
  if (entry.Kind != EntryKind::Appointment) return SlotTimeText(slot);
  return SlotTimeText(slot) + " - " + SlotTimeText(slot + entry.Duration);
}

std::string AgendaItem(const std::string& dayAddress, const std::string& when, const EntryRow& entry) {
  return "<li><a href=\"" + dayAddress + "\"><span class=\"time\">" + PageText(when) + "</span> " +
         PageText(entry.Text.empty() ? std::string("(no text)") : entry.Text) + "</a></li>";
}

// Whole-day notes come first, then spans, then timed entries in the order the model holds them.
// Each item links to the day's page, not to the entry itself, so one address serves the heading
// and all items.
std::string AgendaDay(const SiteConfig& site, const Viewer& viewer, const DayModel& day, int index) {
  const std::string address = DayAddress(site, viewer, day.Date);
  std::string items;
  for (const EntryRow& note : day.DayNotes) items += AgendaItem(address, "All day", note);
  for (const EntryRow& span : day.Spans) items += AgendaItem(address, SpanLabel(span), span);
  for (const TimedEntries& time : day.Times)
    for (const EntryRow& entry : time.Entries) items += AgendaItem(address, TimeOf(entry, time.Slot), entry);
  std::string html = std::string("<li class=\"agenda-day") + (index == 0 ? " today" : "") + "\"><h3><a href=\"" +
                     address + "\">" + PageText(DayHeading(day.Date, index)) + "</a></h3>";
  // An empty string means that none of the three loops added an item; the day is then still shown,
  // with a line saying so.
  html += items.empty() ? "<p class=\"muted\">Nothing planned</p>" : "<ul class=\"agenda-entries\">" + items + "</ul>";
  return html + "</li>";
}

// The position in the vector is what marks a day as today or tomorrow further down, so days must
// be in date order starting with today.
std::string AgendaValue(const SiteConfig& site, const Viewer& viewer, const std::vector<DayModel>& days) {
  std::string html = "<ol class=\"agenda\">";
  for (size_t index = 0; index < days.size(); ++index)
    html += AgendaDay(site, viewer, days[index], static_cast<int>(index));
  return html + "</ol>";
}

// The links are built with the page's usual users and groups and the "Day" view; without spans a
// plain sentence takes the list's place.
std::string TodaySpans(const SiteConfig& site, const Viewer& viewer, const MainPageModel& page) {
  if (page.TodaySpans.empty()) return "<p class=\"spans-none\">Nobody is away today.</p>";
  return SpansHtml(LinksOf(site, viewer, "Day", page.UsualUsers, page.UsualGroups), page.TodaySpans);
}

}  // namespace

// The replacements capture site, viewer, page and today by reference, so they are valid only while
// this call runs. Those for the agenda and the spans return finished markup, whose outside text
// was escaped when it was built.
Answer RenderMainPage(const SiteConfig& site, FileCache& files, const Viewer& viewer, const MainPageModel& page) {
  const Date& today = page.Today;
  return WritePage(site, files, viewer, "diary2.htm", "diary2.htm",
            {Placeholder("***ORVO_PATH***", [&site] { return OrvoPathValue(site); }),
             Placeholder("***METHOD***", [&] { return MethodValueOf(viewer); }),
             Placeholder("***USER_ID***", [&] { return UserIdValueOf(viewer); }),
             Placeholder("***TODAY_DAY***", [&] { return DayText(today); }),
             Placeholder("***TODAY_MONTH***", [&] { return MonthText(today); }),
             Placeholder("***TODAY_YEAR***", [&] { return YearText(today); }),
             Placeholder("***AGENDA***", [&] { return AgendaValue(site, viewer, page.Agenda); }),
             Placeholder("***TODAY_SPANS***", [&] { return TodaySpans(site, viewer, page); })});
}
