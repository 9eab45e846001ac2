// The calendar file of a feed request, in the user's folder.
#pragma once

#include <string>

#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"
#include "orvo/views/FeedView.h"

// The file name in the user's folder.
inline constexpr const char* FeedFileName = "feed.ics";
inline constexpr const char* SingleEntryFileName = "appointment.ics";

// The iCalendar text.
std::string FeedText(const SiteConfig& site, const FeedModel& feed);
// Writes the file and returns its address, the request's answer.
std::string WriteFeedPage(const SiteConfig& site, FileCache& files, const Viewer& viewer, const FeedQuery& query,
                          const FeedModel& feed);
