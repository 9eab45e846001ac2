/*
 * Declares the writer of the daily form, where form.Editing tells a change from a new entry.
 */
#pragma once

#include "orvo/views/Directory.h"
#include "orvo/views/ViewRequests.h"
#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"

Answer WriteDailyForm(const SiteConfig& site, FileCache& files, const Viewer& viewer, const Directory& people, const DailyFormRequest& form);
