/*
 * Creates, finds, lists and revokes feed addresses, with the folder of address files as the only
 * index. A request's path yields a token, whose hash names the one file to open. Listing and
 * revoking go the other way: they read every file and filter by its contents, since the owner
 * stands only inside. Nothing is held in memory between calls, so each one sees the folder as it
 * is at that moment.
 */
#include "orvo/store/FeedAddresses.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>

#include "base/Digest.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/IniFile.h"
#include "base/Numbers.h"

namespace {

// Tied to FeedTokenLength: 32 bytes encode to 43 characters, and another size here would make
// tokens that IsFeedToken refuses.
constexpr size_t FeedTokenBytes = 32;
constexpr size_t HashLength = 64;
constexpr const char* Section = "feed";
constexpr const char* FileSuffix = ".ini";

// Must accept exactly the alphabet Base64Url writes.
bool TokenCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

std::string Base64Url(const std::string& bytes) {
  static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string text;
  uint32_t bits = 0;
  int count = 0;
  // Bits already written are shifted out at the top of the 32-bit value; at most 12 are still
  // needed at once, so the overflow loses nothing.
  for (const char c : bytes) {
    bits = (bits << 8) | static_cast<unsigned char>(c);
    count += 8;
    while (count >= 6) {
      count -= 6;
      text += Alphabet[(bits >> count) & 0x3F];
    }
  }
  // 32 bytes are 256 bits: 42 characters take 252, and the last 4 bits, moved up by 2, make the
  // 43rd.
  if (count > 0) text += Alphabet[(bits << (6 - count)) & 0x3F];
  return text;
}

std::string FilePathOfHash(const std::string& adminPath, const std::string& hash) {
  return FeedAddressFolder(adminPath) + hash + FileSuffix;
}

// Year first, fixed widths and UTC, so that comparing two of these texts as strings orders them by
// time, to the minute. AddressesWhere sorts by it.
std::string NowText() {
  const std::time_t now = std::time(nullptr);
  std::tm fields{};
  gmtime_r(&now, &fields);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &fields);
  return text;
}

std::optional<FeedAddress> ReadAddressFile(const std::string& adminPath, const std::string& hash) {
  // A link in the file's place reads as no address.
  const auto bytes = ReadWholeFile(FilePathOfHash(adminPath, hash), AtLink::ReadAsAbsent);
  if (!bytes) return std::nullopt;
  const IniFile file = IniFile::OfText(*bytes);
  FeedAddress address;
  address.Id = hash.substr(0, FeedAddressIdLength);
  address.User = file.Integer(Section, "User", 0);
  address.UserIdList = file.String(Section, "Users", "0");
  address.GroupIdList = file.String(Section, "Groups", "0");
  address.Hint = file.String(Section, "Hint", "");
  address.Created = file.String(Section, "Created", "");
  // Integer gives 0 when the key is missing, so a file without an owner opens nothing and is left
  // out of every list.
  if (address.User <= 0) return std::nullopt;
  return address;
}

// The hashes of every address file, sorted.
std::vector<std::string> AddressHashes(const std::string& adminPath) {
  std::vector<std::string> hashes;
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(FeedAddressFolder(adminPath).c_str()), closedir);
  if (!folder) {
    // The folder is first made by CreateFeedAddress; before that there are simply no addresses.
    // Any other failure throws, so that it is not mistaken for an empty list.
    if (errno == ENOENT) return hashes;
    throw DiaryError("Cannot list " + FeedAddressFolder(adminPath) + ": " + OpenFailureReason(errno));
  }
  while (const dirent* entry = readdir(folder.get())) {
    const std::string name = entry->d_name;
    // 64 digits and ".ini" make 68 characters; names of another length or ending, such as
    // temporary files, are passed over.
    if (name.size() == HashLength + std::string(FileSuffix).size() && name.ends_with(FileSuffix))
      hashes.push_back(name.substr(0, HashLength));
  }
  std::sort(hashes.begin(), hashes.end());
  return hashes;
}

// Returns each address with its full hash, because the address itself keeps only the first 16
// digits and removal needs the whole file name.
template <typename Keep>
std::vector<std::pair<std::string, FeedAddress>> AddressesWhere(const std::string& adminPath, Keep keep) {
  std::vector<std::pair<std::string, FeedAddress>> found;
  for (const std::string& hash : AddressHashes(adminPath)) {
    auto address = ReadAddressFile(adminPath, hash);
    if (address && keep(*address)) found.emplace_back(hash, std::move(*address));
  }
  // Addresses made in the same minute compare equal; the stable sort keeps them in hash order, so
  // the listing does not change from call to call.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.second.Created < b.second.Created; });
  return found;
}

void RemoveAddressFile(const std::string& adminPath, const std::string& hash) {
  const std::string path = FilePathOfHash(adminPath, hash);
  // A file already gone counts as removed, so two revocations at once both succeed.
  if (unlink(path.c_str()) != 0 && errno != ENOENT)
    throw DiaryError("Cannot remove " + path + ": " + OpenFailureReason(errno));
  // Without this a power loss could bring the removed name, and with it the address, back.
  SyncFolderOf(path);
}

}  // namespace

std::string FeedAddressFolder(const std::string& adminPath) { return adminPath + "feeds/"; }

bool IsFeedToken(const std::string& text) {
  return text.size() == FeedTokenLength && std::all_of(text.begin(), text.end(), TokenCharacter);
}

std::optional<std::string> FeedTokenOfPath(const std::string& pathInfo) {
  const std::string suffix = FeedAddressSuffix;
  // One slash, 43 token characters and ".ics" make 48. The length is tested first, so pathInfo[0]
  // exists and the token is cut from a full-length text.
  if (pathInfo.size() != 1 + FeedTokenLength + suffix.size() || pathInfo[0] != '/' || !pathInfo.ends_with(suffix))
    return std::nullopt;
  std::string token = pathInfo.substr(1, FeedTokenLength);
  if (!IsFeedToken(token)) return std::nullopt;
  return token;
}

std::string FeedAddressPath(const std::string& token) { return FeedAddressPrefix + token + FeedAddressSuffix; }

std::string MaskedFeedAddressPath(const FeedAddress& address) {
  return FeedAddressPrefix + address.Hint + "\u2026" + FeedAddressSuffix;
}

// Only the owner and the two lists of the address passed in are used; its Id, Hint and Created are
// ignored and made anew.
std::string CreateFeedAddress(const std::string& adminPath, FeedAddress address) {
  const std::string folder = FeedAddressFolder(adminPath);
  // An existing folder is the usual case, not a failure.
  if (mkdir(folder.c_str(), 0750) != 0 && errno != EEXIST)
    throw DiaryError("Cannot create " + folder + ": " + OpenFailureReason(errno));
  const std::string token = Base64Url(RandomBytes(FeedTokenBytes));
  IniFile file = IniFile::OfText("");
  file.Set(Section, "User", std::to_string(address.User));
  file.Set(Section, "Users", address.UserIdList.empty() ? "0" : address.UserIdList);
  file.Set(Section, "Groups", address.GroupIdList.empty() ? "0" : address.GroupIdList);
  file.Set(Section, "Hint", token.substr(0, FeedTokenHintLength));
  file.Set(Section, "Created", NowText());
  // Written synced before the token is returned: a caller never shows an address whose file failed
  // to be written, as that throws.
  ReplaceFile(FilePathOfHash(adminPath, Sha256Digest(token)), file.Text(), {Durability::Synced, 0640});
  return token;
}

std::optional<FeedAddress> FindFeedAddress(const std::string& adminPath, const std::string& token) {
  // Text that cannot be a token is turned away before any hashing or file access.
  if (!IsFeedToken(token)) return std::nullopt;
  return ReadAddressFile(adminPath, Sha256Digest(token));
}

std::vector<FeedAddress> FeedAddressesOf(const std::string& adminPath, int32_t user) {
  std::vector<FeedAddress> addresses;
  for (auto& [hash, address] : AddressesWhere(adminPath, [user](const FeedAddress& a) { return a.User == user; }))
    addresses.push_back(std::move(address));
  return addresses;
}

std::vector<FeedAddress> AllFeedAddresses(const std::string& adminPath) {
  std::vector<FeedAddress> addresses;
  for (auto& [hash, address] : AddressesWhere(adminPath, [](const FeedAddress&) { return true; }))
    addresses.push_back(std::move(address));
  return addresses;
}

bool RevokeFeedAddress(const std::string& adminPath, int32_t user, const std::string& id) {
  constexpr size_t ShortestId = 8;
  if (id.size() < ShortestId || id.size() > FeedAddressIdLength) return false;
  // The owner is part of the test, so another user's id matches nothing, and a prefix shared with
  // another user's address is still unambiguous.
  const auto matching = AddressesWhere(
      adminPath, [&](const FeedAddress& a) { return a.User == user && a.Id.compare(0, id.size(), id) == 0; });
  // A prefix that fits two of the user's addresses removes neither.
  if (matching.size() != 1) return false;
  RemoveAddressFile(adminPath, matching.front().first);
  return true;
}

int32_t RevokeFeedAddressesOf(const std::string& adminPath, int32_t user) {
  int32_t count = 0;
  // The list is complete before the first removal, so the folder is not changed while it is read.
  // If a removal throws, the earlier ones stand, and a repeated call takes up the rest.
  const auto owned = AddressesWhere(adminPath, [user](const FeedAddress& a) { return a.User == user; });
  for (const auto& [hash, address] : owned) {
    RemoveAddressFile(adminPath, hash);
    ++count;
  }
  return count;
}
