/*
 * Builds help and usage text from the Tool table and returns it as strings, leaving the printing
 * to the caller. FullHelp and Synopsis walk every section, while CommandHelp and UsageLines let
 * FindCommands pick the commands and fall back to general text when it finds none. Each usage form
 * goes through FormLines, which does the aligning; the two help texts reach it through Block.
 */
#include "admin/Help.h"

#include <sstream>

namespace {

// One usage form, its first line after prefix, the lines that go on aligned under the
// form's first option.
std::string FormLines(const Command& command, const std::vector<std::string_view>& form, const std::string& prefix,
                      size_t column) {
  const std::string words = CommandWords(command);
  std::string text = prefix + words + " " + std::string(form[0]) + "\n";
  // column is the width of what stands before the command words, so it has to agree with prefix.
  // With column 2 and command words of 8 characters, the further lines start after 2 + 8 + 1 = 11
  // spaces. A form needs at least one line, because form[0] is always read.
  const std::string under(column + words.size() + 1, ' ');
  for (size_t i = 1; i < form.size(); ++i) text += under + std::string(form[i]) + "\n";
  return text;
}

std::string Indented(std::string_view lines, const std::string& indent) {
  // Blank lines stay blank instead of gaining trailing spaces, and a last line without a newline
  // gets one.
  std::istringstream stream{std::string(lines)};
  std::string line, text;
  while (std::getline(stream, line)) text += (line.empty() ? "" : indent + line) + "\n";
  return text;
}

// A command's block of the help: its forms indented by two, its help by six.
std::string Block(const Command& command) {
  std::string text;
  for (const auto& form : command.Forms) text += FormLines(command, form, "  ", 2);
  return text + Indented(command.Help, "      ");
}

}  // namespace

std::string FullHelp(const Tool& tool) {
  std::string text = "Usage: " + std::string(tool.Name) + " COMMAND [OPTIONS]\n\n" + std::string(tool.Summary);
  for (const Section& section : tool.Sections) {
    text += "\n" + std::string(section.Heading) + ":\n";
    for (const Command& command : section.Commands) text += Block(command);
  }
  return text + "\n" + std::string(tool.Closing);
}

std::string CommandHelp(const Tool& tool, const std::vector<std::string>& words) {
  const Asked asked = FindCommands(tool, words);
  if (asked.Commands.empty()) return FullHelp(tool);
  std::string text = "Usage: " + std::string(tool.Name) + " " + asked.Word + (asked.Verb.empty() ? "" : " " + asked.Verb) +
                     " ...\n\n";
  for (const Command* command : asked.Commands) text += Block(*command);
  return text + "\n" + std::string(tool.CommandClosing);
}

std::string UsageLines(const Tool& tool, const std::vector<std::string>& words) {
  const std::string name(tool.Name);
  const Asked asked = FindCommands(tool, words);
  if (asked.Commands.empty()) return "Usage: " + name + " COMMAND [OPTIONS]\nTry \"" + name + " --help\".\n";
  const std::string first = "Usage: " + name + " ";
  // Exactly as wide as first, with spaces in place of "Usage: ", so first.size() is the right
  // column for both prefixes.
  const std::string further = std::string(first.size() - name.size() - 1, ' ') + name + " ";
  std::string text;
  // text is empty only before the very first form, so "Usage:" appears once even when several
  // commands match.
  for (const Command* command : asked.Commands)
    for (const auto& form : command->Forms)
      text += FormLines(*command, form, text.empty() ? first : further, first.size());
  return text + "Try \"" + name + " " + asked.Word + (asked.Verb.empty() ? "" : " " + asked.Verb) + " --help\".\n";
}

std::string Synopsis(const Tool& tool) {
  const std::string name(tool.Name);
  std::string text;
  for (const Section& section : tool.Sections)
    for (const Command& command : section.Commands)
      for (const auto& form : command.Forms) text += FormLines(command, form, name + " ", name.size() + 1);
  return text + name + " [COMMAND [VERB]] --help | --version\n";
}
