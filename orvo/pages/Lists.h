// Option lists of users and groups, with the selection of the current request kind.
#pragma once

#include <string>

std::string BuildUserOptions();
std::string BuildGroupOptions();

// The same choices as checkboxes named "useridlist" and "groupidlist", one label each;
// no None element. Both show users by PersonName (Names.h).
std::string BuildUserCheckboxes();
std::string BuildGroupCheckboxes();
