// The calendar text of a feed request (the request layer answers it itself).
#pragma once

#include <string>

#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"
#include "orvo/views/FeedView.h"

// The iCalendar text.
std::string FeedText(const SiteConfig& site, const FeedModel& feed);
