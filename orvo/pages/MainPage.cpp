// The main page: the frame a user starts from.
#include "orvo/pages/MainPage.h"

#include "orvo/pages/Template.h"
#include "orvo/calendar/Dates.h"

namespace {

// The "Go to a date" form starts on today.
struct TodayDate {
  std::string Year = "Current", Month = "Current", Day = "Current";
  TodayDate() { ResolveCurrent(Year, Month, Day); }
};

}  // namespace

Answer WriteMainPage(const SiteConfig& site, const Viewer& viewer) {
  const TodayDate today;
  return WritePage(site, viewer, "diary2.htm", "diary2.htm",
            {Placeholder("***ORVO_PATH***", [&site] { return OrvoPathValue(site); }),
             Placeholder("***METHOD***", [&] { return MethodValueOf(viewer); }),
             Placeholder("***USER_ID***", [&] { return UserIdValueOf(viewer); }),
             Placeholder("***TODAY_DAY***", [&] { return today.Day; }),
             Placeholder("***TODAY_MONTH***", [&] { return today.Month; }),
             Placeholder("***TODAY_YEAR***", [&] { return today.Year; })});
}
