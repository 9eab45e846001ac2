#pragma once

#include "orvo/views/ViewRequests.h"
#include "orvo/store/ErrorPages.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"

Answer WritePreferencesPage(const SiteConfig& site, const Viewer& viewer, const PreferencesViewRequest& request);
