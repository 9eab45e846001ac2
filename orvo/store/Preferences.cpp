/*
 * Keeps each user's view choices in an ini file of their own: reading fills in a default for an
 * absent key, and saving checks both lists before it writes key by key.
 */
#include "orvo/store/Preferences.h"

#include "base/Errors.h"
#include "base/IniFile.h"
#include "orvo/calendar/Dates.h"

namespace {

// The file holds one key per line, so a break inside a value would make the rest of it read as
// another line.
bool HoldsLineBreak(const std::string& value) { return value.find_first_of("\r\n") != std::string::npos; }

}  // namespace

// The path is joined without a separator, so AdminPath must already end in a slash, as
// ReadSiteConfig leaves any that is not empty.
std::string PreferenceFilePath(const SiteConfig& site, const std::string& userIdText) {
  return site.AdminPath + userIdText + ".ini";
}

ViewPreferences ReadViewPreferences(const SiteConfig& site, const Viewer& viewer) {
  const IniFile file = IniFile::Read(PreferenceFilePath(site, viewer.IdText));
  return {IdList(file.String("View", "users", viewer.IdText)), IdList(file.String("View", "groups", "0")),
          file.Integer("View", "refresh", 60), file.Integer("View", "members", 0) == 1};
}

void SaveViewPreferences(const SiteConfig& site, const Viewer& viewer, const std::string& users,
                         const std::string& groups, std::optional<int32_t> refresh, std::optional<bool> members) {
  const std::string path = PreferenceFilePath(site, viewer.IdText);
  if (HoldsLineBreak(users) || HoldsLineBreak(groups))
    throw DiaryError("Preference value with a line break refused for " + path);
  IniWriteString(path, "View", "users", users);
  IniWriteString(path, "View", "groups", groups);
  if (refresh && *refresh >= 0) IniWriteString(path, "View", "refresh", NumberText(*refresh));
  if (members) IniWriteString(path, "View", "members", *members ? "1" : "0");
}
