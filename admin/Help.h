// Help for one command: the part of the tool's usage text that describes it.
#pragma once

#include <string>
#include <vector>

// The blocks of usage whose command line starts with words[0] (and names words[1],
// when that is a verb, else every block of words[0]), under a "Usage:" line; the whole
// usage when none does.
std::string CommandHelp(const std::string& usage, const std::vector<std::string>& words);

// For a wrong command line: the command lines alone of the blocks CommandHelp would
// show, the first after "Usage: diaryadmin", then where to read more.
std::string UsageLines(const std::string& usage, const std::vector<std::string>& words);
