#pragma once

#include "orvo/entries/Changes.h"
#include "orvo/views/ViewRequests.h"
#include "orvo/store/ErrorPages.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"

Answer WritePreferencesPage(const SiteConfig& site, const Viewer& viewer, const PreferencesViewRequest& request);
// Saves the viewer's view preferences and returns the main page's address.
Answer SavePreferences(const SiteConfig& site, const Viewer& viewer, const PreferencesChange& preferences);
