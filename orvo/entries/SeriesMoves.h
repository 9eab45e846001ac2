// Where a clashing series could move: starts of the day at which it is free on every date.
#pragma once

#include <cstdint>
#include <vector>

#include "orvo/calendar/Dates.h"
#include "orvo/entries/Changes.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"

// Starts on the same minute of the hour as the series' own (the form moves it by whole
// hours), other than its own, at which every participant is free on every date for the
// whole length, all of it within the site's working hours. Earliest first.
std::vector<int32_t> SeriesFreeStarts(const SiteConfig& site, FileCache& files, const AppointmentChange& action,
                                      const std::vector<Date>& dates);
