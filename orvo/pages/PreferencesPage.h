/*
 * Declares the function that writes the preferences page from a given choice and the directory of
 * people and groups.
 */
#pragma once

#include "orvo/views/Directory.h"

#include "orvo/store/FileOps.h"
#include "orvo/views/ViewRequests.h"
#include "orvo/store/ErrorPages.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"

Answer WritePreferencesPage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                            const PreferencesChoice& choice, const Directory& people);
