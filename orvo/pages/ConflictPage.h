#pragma once

#include <string>

#include "orvo/entries/ActionOutcomes.h"
#include "orvo/entries/Changes.h"
#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"

Answer WriteConflictPage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                         const AppointmentChange& action, const ConflictModel& conflict);

// The clash items: one "<LI>" item with a link to the diary's day per participant in the way.
std::string ConflictItems(const SiteConfig& site, const Viewer& viewer, const std::vector<ClashReport>& clashes);
