/*
 * Answers questions about users and groups from two files of fixed-size records, read through the
 * caller's FileCache. A record's position, counting from 1, serves as the user id, while a group
 * id carries its record number in the bits under GroupNumberMask. Past the end of a file the
 * checks answer Unknown or false, but the two name getters go through RecordOf and throw
 * DiaryError.
 */
#include "orvo/store/AdminNames.h"

#include "base/AdminRecords.h"
#include "base/Ascii.h"
#include "base/Errors.h"
#include "orvo/store/FileOps.h"

namespace {

// Record n (counting from 1) of a file of fixed-size records; throws past the end.
std::string RecordOf(const std::string& path, const std::string& bytes, size_t n, size_t size) {
  // With records of 100 bytes, record 3 starts at 200 and needs a file of at least 300 bytes. A
  // caller must not pass n = 0, as the unsigned subtraction would wrap.
  const size_t offset = (n - 1) * size;
  if (offset + size > bytes.size())
    throw DiaryError("Record " + std::to_string(n) + " of " + path + " does not exist");
  return bytes.substr(offset, size);
}

}  // namespace

int32_t FindUserByLogon(const SiteConfig& site, FileCache& files, const std::string& logon) {
  const auto& bytes = files.CachedBinaryFile(UsersFilePath(site.AdminPath));
  if (!bytes) return 0;
  const std::string wanted = UpperAscii(logon);
  // The division rounds down, so an incomplete record at the end of the file is not searched.
  const size_t count = bytes->size() / UserRecordSize;
  for (size_t n = 1; n <= count; ++n) {
    // Only a shown user's record is copied out to be read.
    if ((*bytes)[(n - 1) * UserRecordSize + HiddenOffset] != 0) continue;
    const std::string record = bytes->substr((n - 1) * UserRecordSize, UserRecordSize);
    if (UpperAscii(DecodeShortString(record, LogonOffset, HiddenOffset - LogonOffset - 1)) == wanted)
      return static_cast<int32_t>(n);
  }
  return 0;
}

UserStanding StandingOfUser(const SiteConfig& site, FileCache& files, int32_t id) {
  // Must come before the offset is computed: id 0 would become a huge unsigned number there.
  if (id <= 0) return UserStanding::Unknown;
  const auto& bytes = files.CachedBinaryFile(UsersFilePath(site.AdminPath));
  const size_t offset = static_cast<size_t>(id - 1) * UserRecordSize;
  if (!bytes || offset + UserRecordSize > bytes->size()) return UserStanding::Unknown;
  // The record has to repeat the id its position implies; a mismatch counts as no such user.
  if (DecodeInt32(*bytes, offset + IdOffset) != id) return UserStanding::Unknown;
  const bool hidden = (*bytes)[offset + HiddenOffset] != 0 || (*bytes)[offset + RemovedOffset] != 0;
  return hidden ? UserStanding::Hidden : UserStanding::Shown;
}

std::string GetUserName(const SiteConfig& site, FileCache& files, int32_t id) {
  if (id <= 0) return "";
  const auto& bytes = files.CachedBinaryFile(UsersFilePath(site.AdminPath));
  if (!bytes) return "";
  // Hidden and removed users still get their name here, since neither flag is looked at.
  const std::string record = RecordOf(UsersFilePath(site.AdminPath), *bytes, static_cast<size_t>(id), UserRecordSize);
  return DecodeShortString(record, NameOffset, MaxNameLength);
}

std::string GetGroupName(const SiteConfig& site, FileCache& files, int32_t id) {
  if (id == 0) return "";
  const auto& bytes = files.CachedBinaryFile(GroupsFilePath(site.AdminPath));
  if (!bytes) return "";
  size_t n = static_cast<uint32_t>(id) & GroupNumberMask;
  // An id without number bits reads the first record, whereas GroupExists rejects such an id.
  if (n == 0) n = 1;
  return DecodeShortString(RecordOf(GroupsFilePath(site.AdminPath), *bytes, n, GroupRecordSize), 0,
                           GroupRecordSize - 1);
}

bool UserIsActive(const SiteConfig& site, FileCache& files, int32_t id) {
  if (id <= 0) return false;
  const auto& bytes = files.CachedBinaryFile(UsersFilePath(site.AdminPath));
  const size_t offset = (static_cast<size_t>(id) - 1) * UserRecordSize;
  if (!bytes || offset + UserRecordSize > bytes->size()) return false;
  const std::string record = bytes->substr(offset, UserRecordSize);
  return record[HiddenOffset] == 0 && record[RemovedOffset] == 0 && DecodeInt32(record, IdOffset) == id;
}

bool GroupExists(const SiteConfig& site, FileCache& files, int32_t id) {
  // A group id is negative and has all the GroupIdFlags bits set; a user id therefore fails here
  // before the file is read.
  if (id >= 0 || (static_cast<uint32_t>(id) & GroupIdFlags) != GroupIdFlags) return false;
  const size_t n = static_cast<uint32_t>(id) & GroupNumberMask;
  const auto& bytes = files.CachedBinaryFile(GroupsFilePath(site.AdminPath));
  return bytes && n >= 1 && n * GroupRecordSize <= bytes->size();
}
