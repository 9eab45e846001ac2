// The administration files the diary reads: users.data, users_alpha.data,
// groups.data, groups_alpha.data and the membership files.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <vector>

#include "base/Files.h"
#include "base/AdminRecords.h"

// Bad input or a failed file operation; the message is shown to the administrator.
struct AdminError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr uint32_t GroupFlags = GroupIdFlags;
constexpr int32_t MaxGroupNumber = static_cast<int32_t>(GroupNumberMask);

// One user, as the record at position Id of users.data.
struct UserEntry {
  int32_t Id = 0;
  std::string Name;   // "Last, First"
  std::string Logon;
  bool Marked = false;
  bool Hidden = false;
  bool Removed = false;  // kept in byte 110, which the diary does not read
};

// One group: record Number of groups.data, flags from its groups_alpha.data record.
struct GroupEntry {
  int32_t Number = 0;
  std::string Name;
  bool Marked = false;
  bool Hidden = false;
  bool Removed = false;
  int32_t Id() const { return static_cast<int32_t>(GroupFlags | static_cast<uint32_t>(Number)); }
};

// The group number of a group id, or 0 when the id is not a group id.
int32_t GroupNumberOf(int32_t id);

// Record encoding (112-byte user/alpha records, 64-byte group records).
std::string EncodeUserRecord(const std::string& name, const std::string& logon, int32_t id, bool marked, bool hidden,
                             bool removed);
std::string EncodeGroupRecord(const std::string& name);

// The order in which the lists offer names: case-insensitive (ASCII), then by id.
bool AlphaLess(const std::string& nameA, int32_t idA, const std::string& nameB, int32_t idB);

// The tool's reads and writes through base/Files.h. ReadWholeFile returns false when
// the file does not exist; ReplaceFile syncs and gives the new file exactly mode.
bool ReadWholeFile(const std::string& path, std::string& bytes);
void ReplaceFile(const std::string& path, const std::string& bytes, mode_t mode);
// Deletes a file; a missing one is fine.
void DeleteFile(const std::string& path);

class AdminStore {
 public:
  explicit AdminStore(std::string adminPath);  // ends with "/"

  const std::string& AdminPath() const { return adminPath_; }

  // users.data record n is user n; a file whose size is not a whole number of
  // records is refused rather than silently cut.
  std::vector<UserEntry> LoadUsers() const;
  // Writes users.data and, from the same entries, users_alpha.data.
  void SaveUsers(const std::vector<UserEntry>& users) const;

  std::vector<GroupEntry> LoadGroups() const;
  void SaveGroups(const std::vector<GroupEntry>& groups) const;

  // AdminPath + id + ".data": 32-bit little-endian ids.
  std::string MembershipFile(int32_t id) const;
  std::vector<int32_t> LoadMembership(int32_t id) const;
  // An empty list deletes the file (a missing file means no related ids).
  void SaveMembership(int32_t id, const std::vector<int32_t>& ids) const;
  // Every membership file of the folder, by the id its name carries.
  std::vector<int32_t> MembershipOwners() const;

 private:
  std::string adminPath_;
};
