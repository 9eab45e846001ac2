#include "admin/CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>

#include "admin/Help.h"

namespace {

bool IsOptionWord(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

// "--name=value" and "--name" both name the option "--name".
std::string OptionOf(const std::string& word) { return word.substr(0, word.find('=')); }

void CheckGiven(const std::string& option, const std::string& value) {
  // "--to --ini FILE" lacks the value of --to rather than naming a file "--ini".
  if (value.empty() || value.rfind("--", 0) == 0) throw UsageError(option + " needs a value");
}

// The tool answers in its own words: CLI11's help flag, its errors for unknown words
// and its checks of repeated options stay off, and are made below from the table.
void Configure(CLI::App& app) {
  app.set_help_flag();
  app.allow_extras();
  app.require_subcommand(0, 1);
}

std::vector<OptionRule> OptionsOf(const Command& command) {
  std::vector<OptionRule> options = command.Accepts;
  if (command.FindsSite) options.push_back(Valued("ini"));
  return options;
}

void AddOptions(CLI::App& leaf, const Command& command) {
  for (const OptionRule& rule : OptionsOf(command)) {
    const std::string name = "--" + std::string(rule.Name);
    if (rule.Flag) {
      leaf.add_flag(name);
      continue;
    }
    CLI::Option* option = leaf.add_option(name)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    const ValueCheck check = rule.Check;
    // The checks throw UsageError themselves: a message CLI11 returned would come
    // back prefixed with the option's name in CLI11's words.
    option->check(CLI::Validator(
        [name, check](std::string& value) {
          CheckGiven(name, value);
          if (check != nullptr) check(name, value);
          return std::string();
        },
        ""));
    if (rule.Required) option->required();
  }
}

// The parser of the whole table: a subcommand per word, under it one per verb.
struct Parser {
  CLI::App App{"", ""};
  std::map<const CLI::App*, const Command*> Rows;

  explicit Parser(const Tool& tool) {
    Configure(App);
    std::map<std::string_view, CLI::App*> words;
    for (const Section& section : tool.Sections)
      for (const Command& command : section.Commands) {
        CLI::App* parent = &App;
        if (!command.Verbs.empty()) {
          CLI::App*& word = words[command.Word];
          if (word == nullptr) Configure(*(word = App.add_subcommand(std::string(command.Word))));
          parent = word;
        }
        const std::vector<std::string_view> leaves =
            command.Verbs.empty() ? std::vector<std::string_view>{command.Word} : command.Verbs;
        for (std::string_view name : leaves) {
          CLI::App* leaf = parent->add_subcommand(std::string(name));
          Configure(*leaf);
          AddOptions(*leaf, command);
          Rows[leaf] = &command;
        }
      }
  }
};

// The apps a command line went through: the tool, the word, the verb.
std::vector<const CLI::App*> ChosenPath(const CLI::App& app) {
  std::vector<const CLI::App*> path = {&app};
  while (!path.back()->get_subcommands().empty()) path.push_back(path.back()->get_subcommands().front());
  return path;
}

// Words no option or command took, named as the tool names them.
void RefuseExtras(const Tool& tool, const std::vector<const CLI::App*>& path, const Command* chosen) {
  for (size_t depth = 0; depth < path.size(); ++depth) {
    const CLI::App& app = *path[depth];
    const std::vector<std::string> extras = app.remaining(false);
    const bool leaf = chosen != nullptr && depth + 1 == path.size();
    const std::string word = depth == 0 ? "" : path[1]->get_name();
    // Where a verb belongs: an option first means none was given.
    if (!leaf && depth == 1 && chosen == nullptr && (extras.empty() || IsOptionWord(extras[0])))
      throw UsageError(word + " needs a command: " + VerbsOf(tool, word));
    if (extras.empty()) continue;
    if (IsOptionWord(extras[0])) throw UsageError("unknown option " + OptionOf(extras[0]));
    if (leaf) throw UsageError("unexpected argument \"" + extras[0] + "\"");
    if (depth == 0) throw UsageError("unknown command \"" + extras[0] + "\"");
    throw UsageError("unknown " + word + " command \"" + extras[0] + "\" (" + VerbsOf(tool, word) + ")");
  }
}

// A flag written "--force=yes": CLI11 would take the value; the tool refuses it.
void RefuseFlagValues(const std::vector<std::string>& arguments, const Command& command) {
  for (const std::string& word : arguments) {
    if (word.rfind("--", 0) != 0 || word.find('=') == std::string::npos) continue;
    for (const OptionRule& rule : command.Accepts)
      if (rule.Flag && OptionOf(word) == "--" + std::string(rule.Name))
        throw UsageError(OptionOf(word) + " takes no value");
  }
}

Options GivenOptions(const CLI::App& leaf, const Command& command) {
  std::map<std::string, std::string> values;
  std::set<std::string> flags;
  for (const OptionRule& rule : OptionsOf(command)) {
    const std::string name(rule.Name);
    const CLI::Option* option = leaf.get_option("--" + name);
    if (option->count() == 0) continue;
    if (rule.Flag) {
      flags.insert(name);
      continue;
    }
    if (option->results().size() > 1) throw UsageError("--" + name + " given twice");
    values[name] = option->results().front();
  }
  return Options(std::move(values), std::move(flags));
}

struct Chosen {
  const Command* Row;
  std::string Verb;
  Options Given;
};

Chosen Parse(const Tool& tool, const std::vector<std::string>& arguments) {
  Parser parser(tool);
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  std::optional<std::string> missing;
  bool ranOut = false;
  try {
    parser.App.parse(reversed);
  } catch (const CLI::RequiredError& e) {
    missing = e.what();  // "--from is required"
  } catch (const CLI::ArgumentMismatch&) {
    // With repeats taken and flags left alone, only an option at the very end lacks
    // its value this way.
    ranOut = true;
  }
  const std::vector<const CLI::App*> path = ChosenPath(parser.App);
  const auto row = parser.Rows.find(path.back());
  const Command* chosen = row == parser.Rows.end() ? nullptr : row->second;
  if (chosen != nullptr) RefuseFlagValues(arguments, *chosen);
  RefuseExtras(tool, path, chosen);
  if (ranOut) throw UsageError(OptionOf(arguments.back()) + " needs a value");
  if (missing) throw UsageError(*missing);
  if (chosen == nullptr) throw UsageError("no command given");
  return {chosen, chosen->Verbs.empty() ? "" : path.back()->get_name(), GivenOptions(*path.back(), *chosen)};
}

bool AsksForHelp(const std::vector<std::string>& arguments) {
  return std::find(arguments.begin(), arguments.end(), "--help") != arguments.end() || arguments[0] == "help" ||
         arguments[0] == "-h";
}

}  // namespace

int RunCommandLine(const Tool& tool, const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                   std::ostream& err) {
  const std::string name(tool.Name);
  try {
    if (arguments.empty()) throw UsageError("no command given");
    if (AsksForHelp(arguments)) {
      const bool helpFirst = arguments[0] == "help";
      out << CommandHelp(tool, std::vector<std::string>(arguments.begin() + helpFirst, arguments.end()));
      return AdminExitOk;
    }
    const Chosen chosen = Parse(tool, arguments);
    return chosen.Row->Run(Call{chosen.Verb, chosen.Given, in, out});
  } catch (const UsageError& e) {
    err << name << ": " << e.what() << "\n" << UsageLines(tool, arguments);
    return AdminExitUsage;
  } catch (const std::exception& e) {
    err << name << ": " << e.what() << "\n";
    return AdminExitFailed;
  }
}
