// What the forms of a stored appointment show of the series it belongs to.
#pragma once

#include <optional>
#include <string>

#include "orvo/store/Series.h"

// The rule in words and the choice of which occurrences a change or delete is for
// ("seriesscope": this, following, all); empty for an entry in no series.
std::string SeriesScopeFields(const std::optional<SeriesRecord>& series);
