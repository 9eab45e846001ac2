// The tool's commands as one table: each command once, with its words, options, usage,
// help text and handler. The command line parser, --help, each command's help and the
// usage shown with a wrong command line are all made from it.
#pragma once

#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Exit codes: 0 done, 1 refused or failed (nothing or only complete steps written),
// 2 the command line itself is wrong.
constexpr int AdminExitOk = 0;
constexpr int AdminExitFailed = 1;
constexpr int AdminExitUsage = 2;

// The command line is wrong: answered with the message and the command's usage.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Checks one option's value before anything is read; throws UsageError.
using ValueCheck = void (*)(const std::string& option, const std::string& value);

struct OptionRule {
  std::string_view Name;  // without "--"
  bool Flag = false;      // takes no value
  bool Required = false;
  ValueCheck Check = nullptr;
};

constexpr OptionRule Flag(std::string_view name) { return {name, true, false, nullptr}; }
constexpr OptionRule Valued(std::string_view name, ValueCheck check = nullptr) { return {name, false, false, check}; }
constexpr OptionRule Required(std::string_view name, ValueCheck check = nullptr) { return {name, false, true, check}; }

// The options a command line gave, by name without "--".
class Options {
 public:
  Options(std::map<std::string, std::string> values, std::set<std::string> flags)
      : values_(std::move(values)), flags_(std::move(flags)) {}
  bool Has(const std::string& name) const { return values_.count(name) || flags_.count(name); }
  std::optional<std::string> Get(const std::string& name) const;
  // The value, or UsageError "--name is required".
  std::string Require(const std::string& name) const;

 private:
  std::map<std::string, std::string> values_;
  std::set<std::string> flags_;
};

// One run of a command: the verb as given (empty for a command without verbs), its
// options, and the streams (standard input for --password-stdin).
struct Call {
  std::string Verb;
  const Options& Given;
  std::istream& In;
  std::ostream& Out;
};
using Handler = int (*)(const Call&);

struct Command {
  std::string_view Word{};               // "user"
  std::vector<std::string_view> Verbs{};  // the verbs this row serves ("hide", "show", ...); none for "list"
  std::vector<OptionRule> Accepts{};      // options besides --ini, see FindsSite
  // Usage: each form's option text after the words, as lines that go on under its
  // first option ("--logon L --name NAME", "[--password-stdin | ...]").
  std::vector<std::vector<std::string_view>> Forms{};
  std::string_view Help{};  // lines without indentation; may be empty
  Handler Run = nullptr;
  bool FindsSite = true;  // takes --ini FILE like every command that works on a site
};

struct Section {
  std::string_view Heading{};  // without the closing ":"
  std::vector<Command> Commands{};
};

struct Tool {
  std::string_view Name{};
  std::string_view Summary{};         // under "Usage: NAME COMMAND [OPTIONS]" in --help
  std::vector<Section> Sections{};
  std::string_view Closing{};         // the end of --help
  std::string_view CommandClosing{};  // the end of one command's help
};

// The rows of word, and of verb among them when one serves it (else every row of word).
struct Asked {
  std::string Word, Verb;  // Verb empty when it matched no row
  std::vector<const Command*> Commands;
};
Asked FindCommands(const Tool& tool, const std::vector<std::string>& words);

// "user add" or "user hide | show | mark | unmark".
std::string CommandWords(const Command& command);
// The verbs of word in table order: "add, rename, hide or remove".
std::string VerbsOf(const Tool& tool, std::string_view word);
