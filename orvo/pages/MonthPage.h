// The month page (views/MonthView.h builds what it shows).
#pragma once

#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"
#include "orvo/store/Series.h"
#include "orvo/views/MonthView.h"

#include <optional>
#include <vector>

// What the month page shows, loaded before it is filled.
struct MonthPageModel {
  MonthModel Month;
  std::vector<CellEntries> Entries;  // by day of the month - 1
  std::optional<SeriesIndex> Series;
};

// Fills the month page from its model; the page's write is its only IO.
Answer WriteMonthPage(const SiteConfig& site, FileCache& files, const Viewer& viewer, const MonthPageModel& page);
