// The users and groups the option lists and checkboxes offer, read once from the
// alphabetical administration files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/IdList.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"

// One offered user or group.
struct DirectoryEntry {
  std::string Id;
  std::string Label;  // the shown name, " (S)" after it for a marked record
};

// The visible records of each file in file order; nullopt when the file is missing.
struct Directory {
  std::optional<std::vector<DirectoryEntry>> Users;
  std::optional<std::vector<DirectoryEntry>> Groups;
};

// Each throws DiaryError for a file whose last record is short.
std::optional<std::vector<DirectoryEntry>> LoadUserEntries(const SiteConfig& site, FileCache& files);
std::optional<std::vector<DirectoryEntry>> LoadGroupEntries(const SiteConfig& site, FileCache& files);
Directory LoadDirectory(const SiteConfig& site, FileCache& files);

// The names of the listed users, then groups, joined by " / " (users by PersonName, not
// yet page text).
std::string LoadShownNames(const SiteConfig& site, FileCache& files, const IdList& userIdList,
                           const IdList& groupIdList);
