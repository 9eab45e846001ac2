// The subscribe page: how to see the diary in a calendar, the user's secret feed
// addresses (masked, each with Revoke) and the form that makes a new one.
#pragma once

#include <string>
#include <vector>

#include "orvo/store/FeedAddresses.h"
#include "orvo/views/Directory.h"

#include <optional>
#include <string>

#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"
#include "orvo/views/ViewRequests.h"

inline constexpr const char* SubscribeTemplateName = "subscribetemplate.htm";
inline constexpr const char* SubscribePageName = "subscribe.htm";

// One of the user's secret addresses as the page lists it, with its revoke form's token
// (each form its own: one may be used after another from this page).
struct ListedAddress {
  FeedAddress Address;
  std::string Shows;  // "Your diary", or the names of its diaries
  std::string FormToken;
};

// What the page shows, loaded before it is filled.
struct SubscribePageModel {
  SubscribeRequest Request;
  std::vector<ListedAddress> Addresses;
  Directory People;            // the groups offered
  std::string PreferredNames;  // the preference file's diaries
  std::string ViewingNames;    // the diaries the user was viewing
};

// The page as a file in the user's folder, answered by its Location.
Answer WriteSubscribePage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                          const SubscribePageModel& page);
// The page right after an address was made, with that address in full: answered as the
// request's own body, never written to a file, so that the secret is shown once and kept
// nowhere on the server.
Answer SubscribePageShowingNewAddress(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                                      const SubscribePageModel& page, const std::string& newAddressPath);
