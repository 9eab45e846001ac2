// Who the requesting user is, names from the administration files, and session.ini.
#pragma once

#include <cstdint>
#include <string>

#include "orvo/store/AdminNames.h"
#include "orvo/store/SiteConfig.h"

// Fills UserIdText, UserId, UserName and FormMethod of VavData; false: error002.
bool EstablishIdentity(const SiteConfig& site, std::string& workingText);

// The preference file of the current user: site.AdminPath + UserIdText + ".ini".
std::string PreferenceFilePath(const SiteConfig& site);
