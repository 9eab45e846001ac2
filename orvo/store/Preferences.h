// A user's preference file (admin folder, "<user id>.ini"): what the calendar views show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/IdList.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"

// A user's preference file: site.AdminPath + userIdText + ".ini".
std::string PreferenceFilePath(const SiteConfig& site, const std::string& userIdText);

// What the preference file chooses for the calendar views, read once.
struct ViewPreferences {
  IdList Users;   // key "users", else the viewer's own id
  IdList Groups;  // key "groups", else "0"
  int32_t Refresh;     // key "refresh", else 60
  bool Members = false;  // key "members" = 1: a chosen group is shown with its members
};
ViewPreferences ReadViewPreferences(const SiteConfig& site, const Viewer& viewer);

// Writes the viewer's choice of users and groups, and refresh when given and not negative
// (a rate that was not a number keeps the one saved before). A value with a line break is
// refused (DiaryError) before the first write, so the file stays as it was.
// members, when given, is written as "members" (1 or 0).
void SaveViewPreferences(const SiteConfig& site, const Viewer& viewer, const std::string& users,
                         const std::string& groups, std::optional<int32_t> refresh,
                         std::optional<bool> members = std::nullopt);
