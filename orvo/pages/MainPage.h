#pragma once

#include "orvo/calendar/Dates.h"
#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"

// The "Go to a date" form starts on today.
Answer WriteMainPage(const SiteConfig& site, FileCache& files, const Viewer& viewer, const Date& today);
