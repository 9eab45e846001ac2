// The month page (views/MonthView.h builds what it shows).
#pragma once

#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"
#include "orvo/views/MonthView.h"

Answer WriteMonthPage(const SiteConfig& site, FileCache& files, const Viewer& viewer, const MonthModel& month);
