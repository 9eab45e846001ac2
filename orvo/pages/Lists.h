// Option lists of users and groups, with the selection of the current request kind.
#pragma once

#include <string>

std::string BuildUserOptions();
std::string BuildGroupOptions();

// The same choices as checkboxes named "useridlist" and "groupidlist", one label each,
// names shown as "First Last"; no None element.
std::string BuildUserCheckboxes();
std::string BuildGroupCheckboxes();
