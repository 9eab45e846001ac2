// The feed request: "view=Feed" with optional lists, days back and ahead, or one entry.
#pragma once

#include <string>

#include "orvo/request/Parsed.h"

Parsed<FeedRequest> ParseFeedView(const ParseInput& in, std::string& workingText);
