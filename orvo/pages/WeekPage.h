// The week page: Monday to Sunday of the chosen diaries, its seven days built first.
#pragma once

#include "orvo/pages/DayPage.h"
#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"
#include "orvo/views/DayView.h"

struct WeekPageModel {
  WeekModel Week;
  SentDate Shown;  // the date the request named, as it wrote it
  Date FirstDay;   // Monday
  Date LastDay;    // Sunday
  Date PreviousWeek;
  Date NextWeek;
  CalendarFrame Frame;
};

// Fills the week page from its model; the page's write is its only IO.
Answer WriteWeekPage(const SiteConfig& site, FileCache& files, const Viewer& viewer, const WeekPageModel& page);
