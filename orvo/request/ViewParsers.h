// Parsers of the view requests (kinds 1 to 11). Each returns false after it has set
// its error answer (error005 or error004).
#pragma once

#include <string>

#include "orvo/store/SiteConfig.h"

bool ParseDayView(const SiteConfig& site, std::string& workingText);
bool ParseWeekView(const SiteConfig& site, std::string& workingText);
bool ParseMonthView(const SiteConfig& site, std::string& workingText);
bool ParseSelectView(const SiteConfig& site, std::string& workingText);
bool ParseAppointmentView(const SiteConfig& site, std::string& workingText);  // kinds 5, 8
bool ParseNoteView(const SiteConfig& site, std::string& workingText);         // kinds 6, 9
bool ParseDailyView(const SiteConfig& site, std::string& workingText);        // kinds 7, 10
bool ParsePreferencesView(const SiteConfig& site, std::string& workingText);  // kind 11
