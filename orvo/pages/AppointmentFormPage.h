#pragma once

#include "orvo/views/Directory.h"
#include "orvo/views/ViewRequests.h"
#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/Series.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"

// series: the series a stored appointment belongs to (none for a new one).
Answer WriteAppointmentForm(const SiteConfig& site, FileCache& files, const Viewer& viewer, const Directory& people,
                            const AppointmentFormRequest& form, const std::optional<SeriesRecord>& series);
