// Option lists of users and groups, with the selection of the current request kind.
#pragma once

#include "orvo/store/SiteConfig.h"

#include <string>

std::string BuildUserOptions(const SiteConfig& site);
std::string BuildGroupOptions(const SiteConfig& site);

// The same choices as checkboxes named "useridlist" and "groupidlist", one label each;
// no None element. Both show users by PersonName (Names.h).
std::string BuildUserCheckboxes(const SiteConfig& site);
std::string BuildGroupCheckboxes(const SiteConfig& site);
