// The subscribe page: how to see the diary in a calendar, the user's secret feed
// addresses (masked, each with Revoke) and the form that makes a new one.
#pragma once

#include <optional>
#include <string>

#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"
#include "orvo/views/ViewRequests.h"

inline constexpr const char* SubscribeTemplateName = "subscribetemplate.htm";
inline constexpr const char* SubscribePageName = "subscribe.htm";

// The page as a file in the user's folder, answered by its Location.
Answer WriteSubscribePage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                          const SubscribeRequest& request);
// The page right after an address was made, with that address in full: answered as the
// request's own body, never written to a file, so that the secret is shown once and kept
// nowhere on the server.
Answer SubscribePageShowingNewAddress(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                                      const SubscribeRequest& request, const std::string& newAddressPath);
