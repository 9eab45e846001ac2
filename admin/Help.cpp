#include "admin/Help.h"

#include <sstream>

namespace {

using Block = std::vector<std::string>;

// A command's block starts at a line indented by two; the lines of its command line go
// on indented by more than six, its description is indented by six.
bool StartsCommand(const std::string& line) { return line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' '; }
bool ContinuesCommandLine(const std::string& line) { return line.rfind("       ", 0) == 0; }
bool InsideBlock(const std::string& line) { return line.rfind("    ", 0) == 0; }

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

std::vector<Block> BlocksDescribing(const std::string& usage, const std::string& command, const std::string& verb) {
  std::istringstream lines(usage);
  std::string line;
  std::vector<Block> blocks;
  bool inside = false;
  while (std::getline(lines, line)) {
    if (StartsCommand(line)) {
      inside = Describes(line, command, verb);
      if (inside) blocks.emplace_back();
    } else if (!InsideBlock(line)) {
      inside = false;
    }
    if (inside) blocks.back().push_back(line);
  }
  return blocks;
}

struct Asked {
  std::string Command, Verb;
  std::vector<Block> Blocks;
};

// The blocks of the command and verb asked for; of the command alone when the verb is
// unknown; none for an unknown command.
Asked Find(const std::string& usage, const std::vector<std::string>& words) {
  Asked asked;
  if (words.empty() || words[0].rfind("-", 0) == 0) return asked;
  asked.Command = words[0];
  if (words.size() > 1 && words[1].rfind("-", 0) != 0) {
    asked.Verb = words[1];
    asked.Blocks = BlocksDescribing(usage, asked.Command, asked.Verb);
  }
  if (asked.Blocks.empty()) {
    asked.Verb.clear();
    asked.Blocks = BlocksDescribing(usage, asked.Command, "");
  }
  return asked;
}

std::string Named(const Asked& asked) { return asked.Command + (asked.Verb.empty() ? "" : " " + asked.Verb); }

}  // namespace

std::string CommandHelp(const std::string& usage, const std::vector<std::string>& words) {
  const Asked asked = Find(usage, words);
  if (asked.Blocks.empty()) return usage;
  std::string text = "Usage: diaryadmin " + Named(asked) + " ...\n\n";
  for (const Block& block : asked.Blocks)
    for (const std::string& line : block) text += line + "\n";
  return text +
         "\nEvery command but init finds the site through --ini FILE, else ORVO_INI, else\n"
         "/etc/orvo.ini. \"diaryadmin --help\" describes every command.\n";
}

std::string UsageLines(const std::string& usage, const std::vector<std::string>& words) {
  const Asked asked = Find(usage, words);
  if (asked.Blocks.empty()) return "Usage: diaryadmin COMMAND [OPTIONS]\nTry \"diaryadmin --help\".\n";
  const std::string first = "Usage: diaryadmin ";
  const std::string further = "       diaryadmin ";
  // The command line's own continuation lines keep their place under its first word.
  const std::string shift(first.size() - 2, ' ');
  std::string text;
  for (const Block& block : asked.Blocks) {
    text += (text.empty() ? first : further) + block[0].substr(2) + "\n";
    for (size_t i = 1; i < block.size() && ContinuesCommandLine(block[i]); ++i) text += shift + block[i] + "\n";
  }
  return text + "Try \"diaryadmin " + Named(asked) + " --help\".\n";
}
