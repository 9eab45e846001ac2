// Who the requesting user is, names from the administration files, and session.ini.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "orvo/store/AdminNames.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"

// Who is asking, with their name and the form method of their session.ini; nullopt:
// error002. "methodtouse" is stored in session.ini first.
std::optional<Viewer> EstablishIdentity(const SiteConfig& site, std::string& workingText);

// A user's preference file: site.AdminPath + userIdText + ".ini".
std::string PreferenceFilePath(const SiteConfig& site, const std::string& userIdText);

// What the preference file chooses for the calendar views, read once.
struct ViewPreferences {
  std::string Users;   // key "users", else the viewer's own id
  std::string Groups;  // key "groups", else "0"
  int32_t Refresh;     // key "refresh", else 60
};
ViewPreferences ReadViewPreferences(const SiteConfig& site, const Viewer& viewer);
