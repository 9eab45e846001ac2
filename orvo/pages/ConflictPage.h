#pragma once

#include <string>

#include "orvo/entries/ConflictCheck.h"
#include "orvo/store/SiteConfig.h"

void RenderConflictPage(const SiteConfig& site, const CheckList& list);

// The clash items of the list: one "<LI>" item with a link to the diary's day per
// entry that is not free.
std::string ConflictItems(const SiteConfig& site, const CheckList& list);
