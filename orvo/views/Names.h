// How a person is named wherever the diary shows one: pages, lists, checkboxes, the
// conflict and delete query pages, the feed. Users are stored family name first
// ("Berg, Anna") and always shown first names first ("Anna Berg"); groups as stored.
#pragma once

#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"

#include <cstdint>
#include <string>

#include "orvo/store/SiteConfig.h"

// The shown form of a user's stored name (not yet page text).
std::string PersonName(const std::string& storedName);
// A participant's shown name: a user (id > 0) by PersonName, a group as stored.
std::string ParticipantName(const SiteConfig& site, FileCache& files, int32_t participantId);
