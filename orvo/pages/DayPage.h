// The day page, and what it shares with the week page.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "orvo/calendar/Kinds.h"
#include "orvo/pages/EntryLinks.h"
#include "orvo/pages/Template.h"
#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"
#include "orvo/store/Series.h"
#include "orvo/views/DayView.h"
#include "orvo/views/Directory.h"

// What the day and week pages show around their days.
struct CalendarFrame {
  IdList UserIdList;        // the shown diaries
  IdList GroupIdList;
  int32_t Refresh = 0;      // seconds; 0 or less: no reload line
  std::string ReloadQuery;  // the query the reload line repeats (an outside text)
  RequestKind Done = RequestKind::None;  // the action before the page, which it reports
  Date Today;
  // The lists the user and group options mark: the view's own, or after an add or change
  // the entry's participants; none after a delete.
  std::optional<IdList> MarkedUsers;
  std::optional<IdList> MarkedGroups;
  // Loaded with the days: the shown diaries' names, the users and groups the lists
  // offer, and which appointments belong to a series.
  std::string Names;
  Directory People;
  std::optional<SeriesIndex> Series;
};

struct DayPageModel {
  DayModel Day;
  SentDate Shown;  // the day as the request wrote it
  Date PreviousDay;
  Date NextDay;
  CalendarFrame Frame;
};

// Fills the day page from its model; the page's write is its only IO.
Answer WriteDayPage(const SiteConfig& site, FileCache& files, const Viewer& viewer, const DayPageModel& page);

// The "Reminders:" block of a day, or "".
std::string RemindersHtml(const EntryLinkFrame& links, const EntryTable& dayNotes);
// The bands of the spans that cover a day: "Away: Anna Berg — holiday, 15–19 December".
std::string SpansHtml(const EntryLinkFrame& links, const EntryTable& spans);
// "Away" or "All day".
std::string SpanLabel(const EntryRow& span);
// The time list of a day (page text).
std::string TimeListHtml(const EntryLinkFrame& links, const DayModel& day);
// The links of a calendar page's entries: back to viewOld with the frame's diaries.
EntryLinkFrame LinksOf(const SiteConfig& site, const Viewer& viewer, const std::string& viewOld,
                       const IdList& userIdList, const IdList& groupIdList);
// "#FF9898" for today, else "#E7E7E7".
std::string DayColour(bool today);
// The automatic-reload META line that repeats query after refresh seconds; "" when
// refresh is 0 or less. query is an outside value (it is made page text here).
std::string ReloadLine(const SiteConfig& site, int32_t refresh, const std::string& query);

// Placeholders the day and week pages share, appended in the pages' priority order.
// "***<name>(DAY)***", "***<name>(MONTH)***", "***<name>(YEAR)***" of date.
void AddDatePartPlaceholders(std::vector<PlaceholderStep>& placeholders, const std::string& name, const SentDate& date);
// "***ORVO_PATH***", "***METHOD***" and "***ORVO_PATH_AND_DATA***" (the page's reload line).
void AddPathPlaceholders(const SiteConfig& site, const Viewer& viewer, std::vector<PlaceholderStep>& placeholders,
                         const CalendarFrame& frame);
// "***DONE***" (the frame's done sentence, or nothing), "***USER_NAME***" to
// "***GROUP_LIST***", then the shown lists as "***USER_ID_LIST***" and "***GROUP_ID_LIST***".
void AddViewerPlaceholders(const Viewer& viewer,
                           std::vector<PlaceholderStep>& placeholders, const CalendarFrame& frame);
