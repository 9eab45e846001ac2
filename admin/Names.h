// The names people give users and groups: what the diary's pages can show, and when
// two names count as the same.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "admin/AdminFiles.h"

// AdminError unless name is valid UTF-8 without control characters (C0, DEL, C1) and
// without characters that show nothing (zero-width and direction marks, soft hyphen,
// byte order mark): two names that look alike must be alike.
void CheckNameCharacters(const std::string& name, const std::string& what);

// The same name without regard to case (ASCII letters, as the lists sort them).
bool SameName(const std::string& a, const std::string& b);

// AdminError when another user (not removed, other than except) already has the name.
void CheckUserNameFree(const std::vector<UserEntry>& users, const std::string& name, int32_t except);
void CheckGroupNameFree(const std::vector<GroupEntry>& groups, const std::string& name, int32_t exceptNumber);

// The group a command line names: its id, or its name (not removed, without regard to
// case); nullopt when neither names a group.
std::optional<int32_t> GroupIdFromText(const std::vector<GroupEntry>& groups, const std::string& text);
