// The diaryadmin commands: site creation, users, groups, memberships, listing.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

// Exit codes: 0 done, 1 refused or failed (nothing or only complete steps written),
// 2 the command line itself is wrong.
constexpr int AdminExitOk = 0;
constexpr int AdminExitFailed = 1;
constexpr int AdminExitUsage = 2;

// Runs one command line (without the program name). in is standard input (for
// --password-stdin); messages go to out, failures to err.
int RunAdmin(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out, std::ostream& err);

// The text of --help.
std::string AdminUsage();
