#pragma once

#include <string>

#include "orvo/store/SiteConfig.h"

void RenderDeleteQueryPage(const SiteConfig& site);

// The items of oldList that are not in newList, in old order, joined by ",": the walk
// stops at the first empty item; items that do not convert, or are 0, are skipped.
std::string RemovedItems(const std::string& oldList, const std::string& newList);
