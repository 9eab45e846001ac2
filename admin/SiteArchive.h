// What a backup archive holds, shared by backup and restore: the member names, the
// settings it carries, and the files of the admin folder that belong to the machine.
#pragma once

#include <optional>
#include <string>

#include "admin/Site.h"

struct archive;

inline constexpr const char* SettingsMember = "orvo.ini";  // [ids] LastEntry and [site]
inline constexpr const char* PasswordMember = "htpasswd";
inline const std::string AdminPrefix = "admin/";
inline const std::string DiaryPrefix = "diary/";
// The settings a backup carries; the machine's own (paths, monitor, security) never.
inline constexpr const char* SiteKeys[] = {"Name", "TimeZone", "WorkingDays", "WorkingHours"};
inline constexpr size_t ArchiveChunk = 64 * 1024;

// The name of path below folder (ending in "/"), or nullopt when it lies elsewhere.
std::optional<std::string> Below(const std::string& path, const std::string& folder);

// Files of the admin folder that belong to the running machine, not to the site's data:
// locks, the settings and counter (carried by the settings member), and the settings
// and folder rules older versions kept there. Never archived, never restored.
bool IsMachineFile(const AdminSite& site, const std::string& relative);

[[noreturn]] void ThrowArchiveError(archive* a, const std::string& what);
