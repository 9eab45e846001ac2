// The main page: the user's next seven days, then the tiles a user starts from.
#pragma once

#include "orvo/calendar/Dates.h"
#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"
#include "orvo/views/ViewLoad.h"

// Fills the main page from its model (views/ViewLoad.h); the page's write is its only IO.
Answer RenderMainPage(const SiteConfig& site, FileCache& files, const Viewer& viewer, const MainPageModel& page);
