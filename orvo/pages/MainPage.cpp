// The main page: the frame a user starts from.
#include "orvo/pages/MainPage.h"

#include "orvo/pages/Template.h"
#include "orvo/calendar/Dates.h"

Answer WriteMainPage(const SiteConfig& site, FileCache& files, const Viewer& viewer, const Date& today) {
  return WritePage(site, files, viewer, "diary2.htm", "diary2.htm",
            {Placeholder("***ORVO_PATH***", [&site] { return OrvoPathValue(site); }),
             Placeholder("***METHOD***", [&] { return MethodValueOf(viewer); }),
             Placeholder("***USER_ID***", [&] { return UserIdValueOf(viewer); }),
             Placeholder("***TODAY_DAY***", [&] { return DayText(today); }),
             Placeholder("***TODAY_MONTH***", [&] { return MonthText(today); }),
             Placeholder("***TODAY_YEAR***", [&] { return YearText(today); })});
}
