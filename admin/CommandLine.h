// Runs one command line against the command table: parsed by CLI11, answered in the
// tool's own words.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "admin/CommandTable.h"

// Parses arguments (without the program name), checks them against the table before
// anything is read, and runs the command's handler. "--help" anywhere (or "help" or
// "-h" first) shows the help of the command named. A wrong command line is answered
// on err with the problem and the command's usage lines (AdminExitUsage); a handler's
// failure with its message (AdminExitFailed).
int RunCommandLine(const Tool& tool, const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                   std::ostream& err);
