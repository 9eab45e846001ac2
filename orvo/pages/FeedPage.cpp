// The calendar file for calendar clients, written from what views/FeedView.h loaded.
#include "orvo/pages/FeedPage.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "orvo/calendar/Dates.h"
#include "orvo/pages/ICalendar.h"
#include "orvo/store/FileOps.h"

namespace {

std::string FirstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

std::string SiteName(const SiteConfig& site) {
  if (site.SiteName) return *site.SiteName;
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') std::snprintf(host, sizeof host, "localhost");
  return host;
}

std::string EventBlock(const FeedItem& entry, const std::string& zone, const std::string& siteName,
                       const std::string& stamp) {
  const std::string text = ValidUtf8(entry.Text);
  const std::string names = ValidUtf8(entry.Participants);
  const bool wholeDays = entry.Kind == FeedKind::DayNote || entry.Kind == FeedKind::Away || entry.Kind == FeedKind::AllDay;
  std::string summary = FirstLine(text);
  if (entry.Kind == FeedKind::Away || entry.Kind == FeedKind::AllDay) {
    // "Away: Anna Berg - holiday": whose span it is shows in a shared calendar.
    const std::string label = entry.Kind == FeedKind::Away ? "Away" : "All day";
    summary = label + (names.empty() ? "" : ": " + names) + (summary.empty() ? "" : " - " + summary);
  }
  if (summary.empty()) summary = entry.Kind == FeedKind::Appointment ? "Appointment" : "Note";
  std::string description = text;
  if (!names.empty()) description += (text.empty() ? "" : "\n\n") + std::string("Participants: ") + names;

  std::string block = ContentLine("BEGIN", "VEVENT");
  block += ContentLine("UID", ICalText(NumberText(entry.EntryId) + "@" + ValidUtf8(siteName)));
  block += ContentLine("DTSTAMP", stamp);
  if (wholeDays) {
    const LocalTime day = LocalTimeOf(entry.Start), next = LocalTimeOf(entry.End);
    block += ContentLine("DTSTART;VALUE=DATE", DateValue(day.Year, day.Month, day.Day));
    block += ContentLine("DTEND;VALUE=DATE", DateValue(next.Year, next.Month, next.Day));
  } else {
    const std::string zoneParameter = ";TZID=" + zone;
    block += ContentLine("DTSTART" + zoneParameter, DateTimeValue(LocalTimeOf(entry.Start)));
    // A note without an end is an event of no length.
    if (entry.Kind == FeedKind::Appointment)
      block += ContentLine("DTEND" + zoneParameter, DateTimeValue(LocalTimeOf(entry.End)));
  }
  block += ContentLine("SUMMARY", ICalText(summary));
  block += ContentLine("DESCRIPTION", ICalText(description));
  // Away takes the time; notes and all-day events leave it free.
  if (entry.Kind == FeedKind::Away) block += ContentLine("TRANSP", "OPAQUE");
  else if (entry.Kind != FeedKind::Appointment) block += ContentLine("TRANSP", "TRANSPARENT");
  return block + ContentLine("END", "VEVENT");
}

std::string SiteZone(const SiteConfig& site) { return site.TimeZone.empty() ? ServerZoneName() : site.TimeZone; }

}  // namespace

std::string FeedText(const SiteConfig& site, const FeedModel& feed) {
  const std::string zone = SiteZone(site);
  const std::string siteName = SiteName(site);
  const std::string stamp = UtcDateTimeValue(std::time(nullptr));
  std::string calendar = ContentLine("BEGIN", "VCALENDAR");
  calendar += ContentLine("VERSION", "2.0");
  calendar += ContentLine("PRODID", "-//orvo//Group diary//EN");
  calendar += ContentLine("CALSCALE", "GREGORIAN");
  calendar += ContentLine("METHOD", "PUBLISH");
  const std::string shown = ValidUtf8(feed.ShownNames);
  calendar += ContentLine("X-WR-CALNAME", ICalText(shown.empty() ? std::string("Diary") : "Diary: " + shown));
  calendar += ContentLine("X-WR-TIMEZONE", ICalText(zone));
  calendar += ZoneComponent(zone, LocalTimeOf(feed.First), LocalTimeOf(feed.Last));
  for (const FeedItem& entry : feed.Items) calendar += EventBlock(entry, zone, siteName, stamp);
  return calendar + ContentLine("END", "VCALENDAR");
}

std::string WriteFeedPage(const SiteConfig& site, FileCache& files, const Viewer& viewer, const FeedQuery& query,
                          const FeedModel& feed) {
  const std::string fileName = query.EntryId >= 0 ? SingleEntryFileName : FeedFileName;
  files.WriteFileAtomic(site.DiaryPath + viewer.IdText + "/" + fileName, FeedText(site, feed));
  return "/diary/" + viewer.IdText + "/" + fileName;
}
