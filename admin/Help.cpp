#include "admin/Help.h"

#include <sstream>

namespace {

bool StartsCommand(const std::string& line) { return line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' '; }

bool NamesWord(const std::string& line, const std::string& word) {
  std::istringstream words(line);
  std::string each;
  while (words >> each)
    if (each == word) return true;
  return false;
}

// "  user hide | show ..." describes "user show": the command first, the verb anywhere
// among the alternatives.
bool Describes(const std::string& line, const std::string& command, const std::string& verb) {
  std::istringstream words(line);
  std::string first;
  words >> first;
  return first == command && (verb.empty() || NamesWord(line, verb));
}

}  // namespace

std::string CommandHelp(const std::string& usage, const std::vector<std::string>& words) {
  if (words.empty() || words[0].rfind("-", 0) == 0) return usage;
  const std::string& command = words[0];
  const std::string verb = words.size() > 1 && words[1].rfind("-", 0) != 0 ? words[1] : "";
  std::istringstream lines(usage);
  std::string line, blocks;
  bool inside = false;
  while (std::getline(lines, line)) {
    if (StartsCommand(line)) inside = Describes(line, command, verb);
    else if (line.rfind("    ", 0) != 0) inside = false;
    if (inside) blocks += line + "\n";
  }
  if (blocks.empty()) return usage;
  return "Usage: diaryadmin " + command + (verb.empty() ? "" : " " + verb) + " ...\n\n" + blocks +
         "\nEvery command but init finds the site through --ini FILE, else ORVO_INI, else\n"
         "/etc/orvo.ini. \"diaryadmin --help\" describes every command.\n";
}
