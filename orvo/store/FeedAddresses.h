// Secret subscription addresses: /diary/feed/<token>.ics reads a chosen set of diaries
// without a login, for calendar services that subscribe by address alone. The token
// (256 random bits) is shown once when made; the site keeps only its SHA-256, as the
// name of a small file in the admin folder's "feeds/" folder that says whose address it
// is and which diaries it shows. Removing the file revokes the address at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr size_t FeedTokenLength = 43;      // 32 random bytes in base64url, no padding
inline constexpr size_t FeedAddressIdLength = 16;  // the hash's first hex digits: names an address
inline constexpr size_t FeedTokenHintLength = 4;   // the token's first characters, shown to tell addresses apart
inline constexpr const char* FeedAddressPrefix = "/diary/feed/";
inline constexpr const char* FeedAddressSuffix = ".ics";

struct FeedAddress {
  std::string Id;           // FeedAddressIdLength hex digits of the token's hash
  int32_t User = 0;         // whose address it is
  std::string UserIdList;   // the diaries it shows, as a view's lists
  std::string GroupIdList;
  std::string Hint;         // the token's first characters
  std::string Created;      // "2026-12-18 09:30 UTC"
};

// adminPath + "feeds/"
std::string FeedAddressFolder(const std::string& adminPath);
// True for text that can be a token (its length and alphabet).
bool IsFeedToken(const std::string& text);
// The token of an address path "/<token>.ics" (as a web server hands it over); nullopt otherwise.
std::optional<std::string> FeedTokenOfPath(const std::string& pathInfo);
// "/diary/feed/<token>.ics"
std::string FeedAddressPath(const std::string& token);
// "/diary/feed/AbCd….ics": enough to tell addresses apart, useless to read them.
std::string MaskedFeedAddressPath(const FeedAddress& address);

// Makes a new address for address.User showing its lists; returns the token, which is
// nowhere kept. Creates the folder when missing. Throws DiaryError on failure.
std::string CreateFeedAddress(const std::string& adminPath, FeedAddress address);
// The address a token opens; nullopt for an unknown or revoked token.
std::optional<FeedAddress> FindFeedAddress(const std::string& adminPath, const std::string& token);
// The user's addresses, oldest first.
std::vector<FeedAddress> FeedAddressesOf(const std::string& adminPath, int32_t user);
// Every address of the site, oldest first.
std::vector<FeedAddress> AllFeedAddresses(const std::string& adminPath);
// Revokes the user's address with this id (or id prefix of at least 8 digits naming
// exactly one); false when the user has none such.
bool RevokeFeedAddress(const std::string& adminPath, int32_t user, const std::string& id);
// Revokes every address of the user; returns how many.
int32_t RevokeFeedAddressesOf(const std::string& adminPath, int32_t user);
