/*
 * Turns the alphabetical administration files into lists of ids and labels, and lists of ids into
 * one line of names. Both option lists go through ReadEntries, which walks fixed-size records and
 * keeps the file's order, so nothing is sorted here.
 */
#include "orvo/views/Directory.h"

#include <cstdint>

#include "base/AdminRecords.h"
#include "base/Errors.h"
#include "orvo/store/AdminNames.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/store/StoreLayout.h"
#include "orvo/views/Names.h"

namespace {

std::optional<std::vector<DirectoryEntry>> ReadEntries(FileCache& files, const std::string& alphaFile) {
  const auto& bytes = files.CachedBinaryFile(alphaFile);
  // A missing file gives nullopt, while an empty one passes the size check and gives an empty
  // list; callers can tell the two apart.
  if (!bytes) return std::nullopt;
  // Checked before the loop so that every record cut out below has its full length and the fixed
  // offsets stay inside it.
  if (bytes->size() % UserRecordSize != 0)
    throw DiaryError("Short last record in " + alphaFile + " (" + std::to_string(bytes->size()) + " bytes)");

  std::vector<DirectoryEntry> entries;
  for (size_t offset = 0; offset < bytes->size(); offset += UserRecordSize) {
    const std::string record = bytes->substr(offset, UserRecordSize);
    // Any value but zero hides the record.
    if (record[HiddenOffset] != 0) continue;
    const int32_t number = DecodeInt32(record, IdOffset);
    const std::string name = DecodeShortString(record, NameOffset, MaxNameLength);
    // Users by their shown name; groups (ids of 0 or less) as stored.
    std::string label = number > 0 ? PersonName(name) : name;
    if (record[MarkOffset] != 0) label += " (S)";
    entries.push_back({std::to_string(number), label});
  }
  return entries;
}

void AppendName(std::string& result, const std::string& name) {
  if (!result.empty()) result += " / ";
  result += name;
}

}  // namespace

std::optional<std::vector<DirectoryEntry>> LoadUserEntries(const SiteConfig& site, FileCache& files) {
  return ReadEntries(files, UsersAlphaFilePath(site.AdminPath));
}

std::optional<std::vector<DirectoryEntry>> LoadGroupEntries(const SiteConfig& site, FileCache& files) {
  return ReadEntries(files, GroupsAlphaFilePath(site.AdminPath));
}

// The two files are read independently, so one may be missing while the other is still offered.
Directory LoadDirectory(const SiteConfig& site, FileCache& files) {
  return {LoadUserEntries(site, files), LoadGroupEntries(site, files)};
}

// Users come before groups whatever their ids, and two empty lists give an empty text.
std::string LoadShownNames(const SiteConfig& site, FileCache& files, const IdList& userIdList,
                           const IdList& groupIdList) {
  std::string names;
  for (const int32_t user : userIdList.Ids()) AppendName(names, PersonName(GetUserName(site, files, user)));
  for (const int32_t group : groupIdList.Ids()) AppendName(names, GetGroupName(site, files, group));
  return names;
}
