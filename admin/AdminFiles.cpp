/*
 * Converts the lists of users, groups and memberships between C++ values and binary files in the
 * admin folder. A load reads the whole file, refuses a size that is no whole number of records,
 * and takes each user's or group's number from its position. A save first checks that positions
 * and numbers still agree, then encodes the entries twice: by position and in alphabetical order.
 * Group flags are stored in the alphabetical file alone, so LoadGroups needs both files.
 * Membership lists take one file per id, and an empty list has no file.
 */
#include "admin/AdminFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/Ascii.h"
#include "base/UniqueDir.h"

namespace {

// Reads errno, so call it straight after the failed system call, before anything else can change
// it.
[[noreturn]] void FileFailure(const std::string& what, const std::string& path) {
  throw AdminError(what + " " + path + ": " + std::strerror(errno));
}

// Writes a length byte and then the text, cut at limit: "Smith" becomes the byte 5 and five
// letters. The replaced span is as long as the new text, so the record keeps its size and later
// offsets stay right. Unused bytes of the field keep the zeros the caller filled in. The limit
// must fit in one byte.
void PutShortString(std::string& record, size_t offset, const std::string& text, size_t limit) {
  const size_t length = std::min(text.size(), limit);
  record[offset] = static_cast<char>(length);
  record.replace(offset + 1, length, text.substr(0, length));
}

}  // namespace

int32_t GroupNumberOf(int32_t id) {
  // Works on unsigned bits because group ids are negative as int32_t. Every flag bit must be set,
  // not just one of them; the mask then leaves the bare number. Group number 0 would look the same
  // as "not a group", so numbers start at 1.
  const uint32_t bits = static_cast<uint32_t>(id);
  if ((bits & GroupFlags) != GroupFlags) return 0;
  return static_cast<int32_t>(bits & static_cast<uint32_t>(MaxGroupNumber));
}

std::string EncodeUserRecord(const std::string& name, const std::string& logon, int32_t id, bool marked, bool hidden,
                             bool removed) {
  std::string record(UserRecordSize, '\0');
  PutShortString(record, NameOffset, name, MaxNameLength);
  PutShortString(record, LogonOffset, logon, MaxLogonLength);
  record.replace(IdOffset, 4, EncodeInt32(id));
  record[MarkOffset] = marked ? 1 : 0;
  record[HiddenOffset] = hidden ? 1 : 0;
  record[RemovedOffset] = removed ? 1 : 0;
  return record;
}

std::string EncodeGroupRecord(const std::string& name) {
  std::string record(GroupRecordSize, '\0');
  PutShortString(record, 0, name, GroupRecordSize - 1);
  return record;
}

// Returns false both ways when name and id are equal, as std::stable_sort requires of its
// comparison.
bool AlphaLess(const std::string& nameA, int32_t idA, const std::string& nameB, int32_t idB) {
  if (const int order = CompareIgnoringAsciiCase(nameA, nameB); order != 0) return order < 0;
  // Groups have negative ids; order ties by the number the administrator sees grow.
  return static_cast<uint32_t>(idA) < static_cast<uint32_t>(idB);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  auto file = ReadWholeFile(path);
  // When the file is missing, bytes keeps its old content, so callers that ignore the result
  // should pass an empty string.
  if (file) bytes = std::move(*file);
  return file.has_value();
}

void ReplaceFile(const std::string& path, const std::string& bytes, mode_t mode) {
  ReplaceFile(path, bytes, {.Sync = Durability::Synced, .ExactMode = mode});
}

void DeleteFile(const std::string& path) {
  if (unlink(path.c_str()) != 0 && errno != ENOENT) FileFailure("Cannot delete", path);
}

AdminStore::AdminStore(std::string adminPath) : adminPath_(std::move(adminPath)) {}

std::vector<UserEntry> AdminStore::LoadUsers() const {
  const std::string path = adminPath_ + "users.data";
  const auto file = ReadWholeFile(path);
  if (!file) return {};
  const std::string& bytes = *file;
  if (bytes.size() % UserRecordSize != 0)
    throw AdminError(path + " is damaged: its size is not a whole number of 112-byte records");
  std::vector<UserEntry> users;
  for (size_t offset = 0; offset < bytes.size(); offset += UserRecordSize) {
    const std::string record = bytes.substr(offset, UserRecordSize);
    UserEntry user;
    // The id comes from the position, not from the id stored in the record: the record at offset
    // 224 is read when two users are already loaded, so it is user 3. Removed users therefore keep
    // their record, or all later ids would shift.
    user.Id = static_cast<int32_t>(users.size() + 1);
    user.Name = DecodeShortString(record, NameOffset, MaxNameLength);
    user.Logon = DecodeShortString(record, LogonOffset, MaxLogonLength);
    user.Marked = record[MarkOffset] != 0;
    user.Hidden = record[HiddenOffset] != 0;
    user.Removed = record[RemovedOffset] != 0;
    users.push_back(user);
  }
  return users;
}

void AdminStore::SaveUsers(const std::vector<UserEntry>& users) const {
  std::string byId;
  for (size_t i = 0; i < users.size(); ++i) {
    // LoadUsers numbers users by position, so a gap or a swap here would give people other ids at
    // the next load. The throw comes before either file is touched.
    if (users[i].Id != static_cast<int32_t>(i + 1)) throw AdminError("internal: user ids out of order");
    const UserEntry& u = users[i];
    byId += EncodeUserRecord(u.Name, u.Logon, u.Id, u.Marked, u.Hidden, u.Removed);
  }
  // Sorts pointers, so the caller's vector stays in id order; they stay valid because users is not
  // changed here.
  std::vector<const UserEntry*> order;
  for (const UserEntry& u : users) order.push_back(&u);
  std::stable_sort(order.begin(), order.end(), [](const UserEntry* a, const UserEntry* b) {
    return AlphaLess(a->Name, a->Id, b->Name, b->Id);
  });
  std::string alpha;
  for (const UserEntry* u : order) alpha += EncodeUserRecord(u->Name, u->Logon, u->Id, u->Marked, u->Hidden, u->Removed);
  // users.data first: the alpha file only re-orders what it holds.
  ReplaceFile(adminPath_ + "users.data", byId, 0644);
  ReplaceFile(adminPath_ + "users_alpha.data", alpha, 0644);
}

std::vector<GroupEntry> AdminStore::LoadGroups() const {
  const std::string path = adminPath_ + "groups.data";
  const std::string alphaPath = adminPath_ + "groups_alpha.data";
  const auto file = ReadWholeFile(path);
  if (!file) return {};
  const std::string& bytes = *file;
  if (bytes.size() % GroupRecordSize != 0)
    throw AdminError(path + " is damaged: its size is not a whole number of 64-byte records");
  // A missing alpha file counts as an empty one: the groups still load, with all their flags
  // false.
  const std::string alpha = ReadWholeFile(alphaPath).value_or("");
  if (alpha.size() % UserRecordSize != 0)
    throw AdminError(alphaPath + " is damaged: its size is not a whole number of 112-byte records");
  std::vector<GroupEntry> groups;
  for (size_t offset = 0; offset < bytes.size(); offset += GroupRecordSize) {
    GroupEntry group;
    group.Number = static_cast<int32_t>(groups.size() + 1);
    group.Name = DecodeShortString(bytes.substr(offset, GroupRecordSize), 0, GroupRecordSize - 1);
    groups.push_back(group);
  }
  // groups.data holds only names; marks and visibility live in the alpha records.
  for (size_t offset = 0; offset < alpha.size(); offset += UserRecordSize) {
    const std::string record = alpha.substr(offset, UserRecordSize);
    const int32_t number = GroupNumberOf(DecodeInt32(record, IdOffset));
    // Skips alpha records that are not group ids (number 0) or that point past the last name in
    // groups.data; without this the index below would leave the vector.
    if (number < 1 || static_cast<size_t>(number) > groups.size()) continue;
    GroupEntry& group = groups[static_cast<size_t>(number - 1)];
    group.Marked = record[MarkOffset] != 0;
    group.Hidden = record[HiddenOffset] != 0;
    group.Removed = record[RemovedOffset] != 0;
  }
  return groups;
}

// Follows the same pattern as SaveUsers, but the two files differ in content: the first gets names
// alone, the second full user-sized records with an empty logon, the flagged group id and the
// three flags.
void AdminStore::SaveGroups(const std::vector<GroupEntry>& groups) const {
  std::string byNumber;
  for (size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].Number != static_cast<int32_t>(i + 1)) throw AdminError("internal: group numbers out of order");
    byNumber += EncodeGroupRecord(groups[i].Name);
  }
  std::vector<const GroupEntry*> order;
  for (const GroupEntry& g : groups) order.push_back(&g);
  std::stable_sort(order.begin(), order.end(), [](const GroupEntry* a, const GroupEntry* b) {
    return AlphaLess(a->Name, a->Number, b->Name, b->Number);
  });
  std::string alpha;
  for (const GroupEntry* g : order) alpha += EncodeUserRecord(g->Name, "", g->Id(), g->Marked, g->Hidden, g->Removed);
  ReplaceFile(adminPath_ + "groups.data", byNumber, 0644);
  ReplaceFile(adminPath_ + "groups_alpha.data", alpha, 0644);
}

// Group ids are negative, so their files start with a minus sign; MembershipOwners accepts that
// form.
std::string AdminStore::MembershipFile(int32_t id) const { return adminPath_ + std::to_string(id) + ".data"; }

std::vector<int32_t> AdminStore::LoadMembership(int32_t id) const {
  const std::string path = MembershipFile(id);
  const auto file = ReadWholeFile(path);
  if (!file) return {};
  const std::string& bytes = *file;
  if (bytes.size() % 4 != 0) throw AdminError(path + " is damaged: its size is not a multiple of 4 bytes");
  return DecodeIdFile(bytes);
}

void AdminStore::SaveMembership(int32_t id, const std::vector<int32_t>& ids) const {
  if (ids.empty()) {
    DeleteFile(MembershipFile(id));
    return;
  }
  ReplaceFile(MembershipFile(id), EncodeIdFile(ids), 0644);
}

std::vector<int32_t> AdminStore::MembershipOwners() const {
  std::vector<int32_t> owners;
  const UniqueDir folder = OpenDir(adminPath_);
  if (!folder) FileFailure("Cannot list", adminPath_);
  while (const dirent* entry = readdir(folder.get())) {
    const std::string name = entry->d_name;
    // Searches for the first dot, so "12.data.old" has the ending ".data.old" and is passed over.
    const size_t dot = name.find('.');
    if (dot == std::string::npos || name.substr(dot) != ".data") continue;
    const std::string stem = name.substr(0, dot);
    // Counts the leading minus sign, 0 or 1, so the tests below can look at the digits alone. At
    // most ten digits are let through, which keeps std::stoll from overflowing. Names such as
    // "users.data" fail the digit test.
    const size_t digits = (!stem.empty() && stem[0] == '-') ? 1 : 0;
    if (stem.size() <= digits || stem.size() > digits + 10 ||
        stem.find_first_not_of("0123456789", digits) != std::string::npos)
      continue;
    const long long value = std::stoll(stem);
    // Converting back must give the same text, which drops "007" and "-0": MembershipFile would
    // never produce those names for the value.
    if (value < INT32_MIN || value > INT32_MAX || std::to_string(value) != stem) continue;
    owners.push_back(static_cast<int32_t>(value));
  }
  // readdir returns names in no fixed order; sorting gives callers a stable list, group ids first
  // because they are negative.
  std::sort(owners.begin(), owners.end());
  return owners;
}
