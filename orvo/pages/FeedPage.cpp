// The calendar text for calendar clients, from what views/FeedView.h loaded.
#include "orvo/pages/FeedPage.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

#include "base/Digest.h"

#include "orvo/calendar/Dates.h"
#include "orvo/calendar/Repeats.h"
#include "orvo/pages/ICalendar.h"
#include "orvo/store/FileOps.h"

namespace {

// The first line that holds more than blanks: what the entry is called.
std::string TitleLine(const std::string& text) {
  for (size_t from = 0; from <= text.size();) {
    const size_t end = std::min(text.find('\n', from), text.size());
    const std::string line = text.substr(from, end - from);
    if (line.find_first_not_of(" \t\r") != std::string::npos) return line;
    from = end + 1;
  }
  return "";
}

std::string SiteName(const SiteConfig& site) {
  if (site.SiteName) return *site.SiteName;
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') std::snprintf(host, sizeof host, "localhost");
  return host;
}

// A parameter value in quotes: a quote inside becomes ^' and a caret ^^ (RFC 6868).
std::string QuotedParameter(const std::string& value) {
  std::string quoted = "\"";
  for (const char c : value) {
    if (c == '"') quoted += "^'";
    else if (c == '^') quoted += "^^";
    else if (static_cast<unsigned char>(c) >= 0x20) quoted += c;
  }
  return quoted + "\"";
}

// People without an e-mail address: a name-based UUID of the participant on this site
// stands for each, the same in every feed and on every fetch.
std::string AttendeeLine(const FeedPerson& person, const std::string& siteName) {
  const char* type = person.Id > 0 ? "INDIVIDUAL" : "GROUP";
  return ContentLine("ATTENDEE;CUTYPE=" + std::string(type) + ";CN=" + QuotedParameter(ValidUtf8(person.Name)),
                     NameBasedUuidUrn("diary:" + siteName + ":participant:" + NumberText(person.Id)));
}

// The participants' names, joined by ", ".
std::string NamesOf(const FeedItem& entry) {
  std::string names;
  for (const FeedPerson& person : entry.Participants) names += (names.empty() ? "" : ", ") + person.Name;
  return ValidUtf8(names);
}

std::string TimesOf(const FeedItem& entry, const std::string& zone) {
  if (entry.Kind == FeedKind::DayNote || entry.Kind == FeedKind::Away || entry.Kind == FeedKind::AllDay) {
    const LocalTime day = LocalTimeOf(entry.Start), next = LocalTimeOf(entry.End);
    return ContentLine("DTSTART;VALUE=DATE", DateValue(day.Year, day.Month, day.Day)) +
           ContentLine("DTEND;VALUE=DATE", DateValue(next.Year, next.Month, next.Day));
  }
  const std::string zoneParameter = ";TZID=" + zone;
  return ContentLine("DTSTART" + zoneParameter, DateTimeValue(LocalTimeOf(entry.Start))) +
         ContentLine("DTEND" + zoneParameter, DateTimeValue(LocalTimeOf(entry.End)));
}

// The event of one entry; an occurrence of a series adds its rule or recurrence lines.
std::string EventBlock(const FeedItem& entry, const std::string& uidName, const std::string& zone,
                       const std::string& siteName, const std::string& seriesLines = "") {
  const std::string text = ValidUtf8(entry.Text);
  std::string summary = TitleLine(text);
  if (entry.Kind == FeedKind::Away || entry.Kind == FeedKind::AllDay) {
    // "Away: Anna Berg - holiday": whose span it is shows in a shared calendar.
    const std::string label = entry.Kind == FeedKind::Away ? "Away" : "All day";
    const std::string names = NamesOf(entry);
    summary = label + (names.empty() ? "" : ": " + names) + (summary.empty() ? "" : " - " + summary);
  }
  if (summary.empty()) summary = entry.Kind == FeedKind::Appointment ? "Appointment" : "Note";
  // Revised when this version was stored: the same on every fetch, so clients and
  // caches see a change only when there is one.
  const std::string revised = UtcDateTimeValue(static_cast<std::time_t>(entry.Modified));

  std::string block = ContentLine("BEGIN", "VEVENT");
  block += ContentLine("UID", ICalText(uidName + "@" + ValidUtf8(siteName)));
  block += ContentLine("DTSTAMP", revised);
  block += ContentLine("LAST-MODIFIED", revised);
  block += ContentLine("SEQUENCE", NumberText(entry.History.Edits));
  block += TimesOf(entry, zone);
  block += seriesLines;
  block += ContentLine("SUMMARY", ICalText(summary));
  if (!text.empty()) block += ContentLine("DESCRIPTION", ICalText(text));
  for (const FeedPerson& person : entry.Participants) block += AttendeeLine(person, siteName);
  // Away takes the time; notes and all-day events leave it free.
  if (entry.Kind == FeedKind::Away) block += ContentLine("TRANSP", "OPAQUE");
  else if (entry.Kind != FeedKind::Appointment) block += ContentLine("TRANSP", "TRANSPARENT");
  return block + ContentLine("END", "VEVENT");
}

// One repeating event for the series, then one per occurrence moved off its rule.
std::string SeriesBlocks(const FeedSeries& series, const std::string& zone, const std::string& siteName) {
  const std::string uid = "series-" + NumberText(series.Id);
  const std::string zoneParameter = ";TZID=" + zone;
  std::string rule = ContentLine("RRULE", RecurrenceRule(series.Rule, UtcValueOfLocal(zone, LocalTimeOf(series.LastStart))));
  if (!series.Excluded.empty()) {
    std::string dates;
    for (const Quarter excluded : series.Excluded) dates += (dates.empty() ? "" : ",") + DateTimeValue(LocalTimeOf(excluded));
    rule += ContentLine("EXDATE" + zoneParameter, dates);
  }
  FeedItem master = series.Master;
  master.Start = series.Start;
  master.End = series.End;
  std::string blocks = EventBlock(master, uid, zone, siteName, rule);
  for (const auto& [ruleStart, moved] : series.Moved)
    blocks += EventBlock(moved, uid, zone, siteName,
                         ContentLine("RECURRENCE-ID" + zoneParameter, DateTimeValue(LocalTimeOf(ruleStart))));
  return blocks;
}

// The UID of each item, before its "@": the id it was first added as. Should an older
// version of the same entry still stand (a participant taken off by an edit keeps the
// old copy), the latest version keeps that UID and the older one is named by both ids.
std::vector<std::string> UidNames(const std::vector<FeedItem>& items) {
  std::map<int32_t, size_t> latest;
  for (size_t i = 0; i < items.size(); ++i) {
    const auto [at, inserted] = latest.emplace(items[i].History.FirstId, i);
    if (!inserted && items[at->second].History.Edits < items[i].History.Edits) at->second = i;
  }
  std::vector<std::string> names;
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string first = NumberText(items[i].History.FirstId);
    names.push_back(latest[items[i].History.FirstId] == i ? first : first + "-" + NumberText(items[i].EntryId));
  }
  return names;
}

std::string SiteZone(const SiteConfig& site) { return SiteZoneName(site.TimeZone); }

}  // namespace

std::string FeedText(const SiteConfig& site, const FeedModel& feed) {
  const std::string zone = SiteZone(site);
  const std::string siteName = SiteName(site);
  std::string calendar = ContentLine("BEGIN", "VCALENDAR");
  calendar += ContentLine("VERSION", "2.0");
  calendar += ContentLine("PRODID", "-//orvo//Group diary//EN");
  calendar += ContentLine("CALSCALE", "GREGORIAN");
  const std::string shown = ValidUtf8(feed.ShownNames);
  calendar += ContentLine("X-WR-CALNAME", ICalText(shown.empty() ? std::string("Diary") : "Diary: " + shown));
  calendar += ContentLine("X-WR-TIMEZONE", ICalText(zone));
  calendar += ZoneComponent(zone, LocalTimeOf(feed.First), LocalTimeOf(feed.Last));
  const std::vector<std::string> uidNames = UidNames(feed.Items);
  for (size_t i = 0; i < feed.Items.size(); ++i) calendar += EventBlock(feed.Items[i], uidNames[i], zone, siteName);
  for (const FeedSeries& series : feed.Series) calendar += SeriesBlocks(series, zone, siteName);
  return calendar + ContentLine("END", "VCALENDAR");
}
