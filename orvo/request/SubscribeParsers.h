// The subscribe page and its two actions: make a secret feed address, revoke one.
#pragma once

#include <optional>
#include <string>

#include "orvo/request/Parsed.h"

Parsed<SubscribeRequest> ParseSubscribeView(const ParseInput& in, std::string& workingText);
// "selection": "own", "group" (with "group"), "preferences" or "viewing" (with
// "useridlist" and "groupidlist").
Parsed<FeedAddressChange> ParseCreateFeedAddress(const ParseInput& in, std::string& workingText);
// "address": the id the subscribe page lists.
Parsed<FeedAddressChange> ParseRevokeFeedAddress(const ParseInput& in, std::string& workingText);

// A list as the views take it ("7,12"), its numbers each once, "0" for none;
// nullopt for anything but numbers and commas, or too many.
std::optional<std::string> CleanList(const std::string& list);
