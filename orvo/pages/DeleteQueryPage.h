#pragma once

#include <string>

#include "orvo/entries/Changes.h"
#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"

// A span is never asked about: its edit takes it from everyone who held it.
Answer WriteDeleteQueryPage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                            const AppointmentChange& action);
Answer WriteDeleteQueryPage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                            const GeneralNoteChange& action);
Answer WriteDeleteQueryPage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                            const TimedNoteChange& action);

// The items of oldList that are not in newList, in old order, joined by ",": the walk
// stops at the first empty item; items that do not convert, or are 0, are skipped.
std::string RemovedItems(const std::string& oldList, const std::string& newList);
