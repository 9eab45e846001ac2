// The texts made from the command table: --help, one command's help, the usage lines
// that follow a wrong command line, and the synopsis of the manual.
#pragma once

#include <string>
#include <vector>

#include "admin/CommandTable.h"

// Every command, by section, with its help.
std::string FullHelp(const Tool& tool);

// The commands words name (see FindCommands) with their help, under a "Usage:" line;
// the whole help when they name none.
std::string CommandHelp(const Tool& tool, const std::vector<std::string>& words);

// For a wrong command line: the usage forms alone of the commands words name, the first
// after "Usage: NAME", then where to read more.
std::string UsageLines(const Tool& tool, const std::vector<std::string>& words);

// Every usage form as the manual's synopsis shows it, one "NAME ..." line each (and its
// continuation lines), then the help and version line.
std::string Synopsis(const Tool& tool);
