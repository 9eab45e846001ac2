// The load step of the day and week views, shared by the views and by the day or week an
// entry action returns to: the frame around the days, then the days themselves.
#pragma once

#include <cstdint>
#include <string>

#include "orvo/calendar/Kinds.h"
#include "orvo/pages/DayPage.h"
#include "orvo/pages/WeekPage.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"
#include "orvo/views/ViewLoad.h"

// What a day or week page shows around its days; reloadQuery is what its reload line
// repeats, done the action the page reports. The lists mark the user and group options.
CalendarFrame FrameOf(const ShownLists& lists, int32_t refresh, std::string reloadQuery, RequestKind done,
                      const Date& today);
// The frame of a view request: the preference file gives refresh and the lists the
// request left out (with the groups' members when so chosen).
CalendarFrame LoadCalendarFrame(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                                const RequestedLists& requested, std::string reloadQuery, RequestKind done,
                                const Date& today);

// The shown day of the frame's diaries and its neighbours.
DayPageModel LoadDayPage(const SiteConfig& site, FileCache& files, const SentDate& date, CalendarFrame frame);
// Monday to Sunday around date of the frame's diaries, and the weeks around.
WeekPageModel LoadWeekPage(const SiteConfig& site, FileCache& files, const SentDate& date, CalendarFrame frame);
