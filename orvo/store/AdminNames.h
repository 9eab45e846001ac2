// Users and groups as the administration files record them.
#pragma once

#include <cstdint>
#include <string>

#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"

// The id of the visible user with this logon (ASCII case ignored); 0 when none.
int32_t FindUserByLogon(const SiteConfig& site, FileCache& files, const std::string& logon);
// Whether id names a user of users.data, and whether that user is shown (neither hidden
// nor removed).
enum class UserStanding { Unknown, Shown, Hidden };
UserStanding StandingOfUser(const SiteConfig& site, FileCache& files, int32_t id);
// Stored names ("Last, First" for a user); "" for id 0 or a missing file.
std::string GetUserName(const SiteConfig& site, FileCache& files, int32_t id);
std::string GetGroupName(const SiteConfig& site, FileCache& files, int32_t id);
// True when the user exists and is neither hidden nor removed: only such a user's
// secret feed addresses answer.
bool UserIsActive(const SiteConfig& site, FileCache& files, int32_t id);
// True when the groups file holds a record for the group id.
bool GroupExists(const SiteConfig& site, FileCache& files, int32_t id);
