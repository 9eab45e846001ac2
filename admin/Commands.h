// The diaryadmin commands: site creation, users, groups, memberships, feeds, listing,
// backup, restore and check, as one table.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "admin/CommandTable.h"

// Every command of the tool with its options, usage, help and handler.
const Tool& AdminTool();

// Runs one command line (without the program name). in is standard input (for
// --password-stdin); messages go to out, failures to err.
int RunAdmin(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out, std::ostream& err);
