// Option lists of users and groups, with the selection of the current request kind.
#pragma once

#include <string>

std::string BuildUserOptions();
std::string BuildGroupOptions();
