#pragma once

#include <string>

#include "orvo/entries/ConflictCheck.h"
#include "orvo/entries/Changes.h"
#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"

Answer WriteConflictPage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                         const AppointmentChange& action, const CheckList& list);

// The clash items of the list: one "<LI>" item with a link to the diary's day per
// entry that is not free.
std::string ConflictItems(const SiteConfig& site, FileCache& files, const Viewer& viewer, const CheckList& list);
