// The subscribe page and its two actions: make a secret feed address, revoke one.
#pragma once

#include <string>

#include "orvo/request/Parsed.h"

Parsed<SubscribeRequest> ParseSubscribeView(const ParseInput& in, std::string& workingText);
// "selection": "own", "group" (with "group"), "preferences" or "viewing" (with
// "useridlist" and "groupidlist").
Parsed<FeedAddressChange> ParseCreateFeedAddress(const ParseInput& in, std::string& workingText);
// "address": the id the subscribe page lists.
Parsed<FeedAddressChange> ParseRevokeFeedAddress(const ParseInput& in, std::string& workingText);
