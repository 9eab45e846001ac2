// The conflict page of a series: every clashing date with who is in the way, a form that
// saves the series without those dates and one that moves it to a start free on every date.
#pragma once

#include "orvo/entries/EntryChanges.h"
#include "orvo/store/Viewer.h"

Answer WriteSeriesConflictPage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                               const AppointmentChange& action, const ShowSeriesClash& found);
// The form fields that send the repeat rule as the appointment form does.
std::vector<std::pair<std::string, std::string>> RepeatFields(const RepeatRule& rule);
