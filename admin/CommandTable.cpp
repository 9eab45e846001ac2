/*
 * Finds rows of the command table by the words given and builds the word and verb texts from them;
 * it also reads the values of parsed options. Rows does the matching for FindCommands and VerbsOf
 * alike, with an empty verb standing for every row of the word. Its results point into the Tool,
 * which must outlive them.
 */
#include "admin/CommandTable.h"

// Looks at values only: a flag that was given yields nothing here, though Has finds it.
std::optional<std::string> Options::Get(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::string Options::Require(const std::string& name) const {
  auto value = Get(name);
  if (!value) throw UsageError("--" + name + " is required");
  return *value;
}

namespace {

bool IsOptionWord(const std::string& word) { return word.rfind("-", 0) == 0; }

std::vector<const Command*> Rows(const Tool& tool, const std::string& word, const std::string& verb) {
  std::vector<const Command*> rows;
  for (const Section& section : tool.Sections)
    for (const Command& command : section.Commands) {
      if (command.Word != word) continue;
      bool serves = verb.empty();
      for (std::string_view each : command.Verbs) serves = serves || each == verb;
      if (serves) rows.push_back(&command);
    }
  return rows;
}

}  // namespace

Asked FindCommands(const Tool& tool, const std::vector<std::string>& words) {
  Asked asked;
  if (words.empty() || IsOptionWord(words[0])) return asked;
  asked.Word = words[0];
  if (words.size() > 1 && !IsOptionWord(words[1])) {
    asked.Verb = words[1];
    asked.Commands = Rows(tool, asked.Word, asked.Verb);
  }
  // An unknown verb falls back to all rows of the word, with Verb cleared to show it. An unknown
  // word leaves Commands empty.
  if (asked.Commands.empty()) {
    asked.Verb.clear();
    asked.Commands = Rows(tool, asked.Word, "");
  }
  return asked;
}

std::string CommandWords(const Command& command) {
  std::string words(command.Word);
  for (size_t i = 0; i < command.Verbs.size(); ++i) words += (i == 0 ? " " : " | ") + std::string(command.Verbs[i]);
  return words;
}

std::string VerbsOf(const Tool& tool, std::string_view word) {
  std::vector<std::string_view> verbs;
  for (const Command* command : Rows(tool, std::string(word), ""))
    verbs.insert(verbs.end(), command->Verbs.begin(), command->Verbs.end());
  std::string text;
  // The last-place test comes after the first-place one, so a single verb gets no separator and
  // two get only " or ".
  for (size_t i = 0; i < verbs.size(); ++i)
    text += (i == 0 ? "" : i + 1 == verbs.size() ? " or " : ", ") + std::string(verbs[i]);
  return text;
}
