// What the forms of a stored appointment show of the series it belongs to.
#pragma once

#include <cstdint>
#include <string>

#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"

// The rule in words and the choice of which occurrences a change or delete is for
// ("seriesscope": this, following, all); empty for an entry in no series.
std::string SeriesScopeFields(const SiteConfig& site, FileCache& files, int32_t entryId);
