// The feed request: "view=Feed" with optional lists, days back and ahead, or one entry.
#pragma once

#include <string>

bool ParseFeedView(std::string& workingText);
void FeedRequest();
