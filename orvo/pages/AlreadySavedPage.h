// The answer to a form sent again with other content after it was saved: the new
// content was not saved, and a link leads to the entry as it was saved.
#pragma once

#include <string>

#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"

// entryView: the query (for the diary's script) of the view that shows the saved entry.
Answer WriteAlreadySavedPage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                             const std::string& entryView);
