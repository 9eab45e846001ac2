// The feed request: "view=Feed" with optional lists, days back and ahead, or one entry.
#pragma once

#include <string>

#include "orvo/store/SiteConfig.h"

bool ParseFeedView(const SiteConfig& site, std::string& workingText);
void FeedRequest(const SiteConfig& site);
