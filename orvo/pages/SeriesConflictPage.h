// The conflict page of a new series: every clashing date with who is in the way, and a
// form that saves the series without those dates.
#pragma once

#include "orvo/entries/EntryChanges.h"
#include "orvo/store/Viewer.h"

Answer WriteSeriesConflictPage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                               const AppointmentChange& action, const std::vector<SeriesClash>& clashes);
// The form fields that send the repeat rule as the appointment form does.
std::vector<std::pair<std::string, std::string>> RepeatFields(const RepeatRule& rule);
