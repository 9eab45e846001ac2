// The command table against itself, the parser made from it, and the manuals that
// restate it: every command once, its usage naming exactly the options it takes, and
// the synopsis of README.md and doc/manual.md the one the table makes.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "admin/Commands.h"
#include "admin/Help.h"

namespace {

// Walks the command table and holds it against three things made from or beside it: the options
// named in its usage texts, the answers of RunAdmin, and the synopsis printed in the manuals.
// AllCommands flattens the sections into pointers into the table itself, so they are good only
// while that table lives. Answer runs a command line in this process with empty input, checks the
// exit code and hands back the text for comparison. A new row in the table is thus covered without
// a new test, while its synopsis must also be added to both manuals.
std::vector<const Command*> AllCommands() {
  std::vector<const Command*> commands;
  for (const Section& section : AdminTool().Sections)
    for (const Command& command : section.Commands) commands.push_back(&command);
  return commands;
}

// Collects the option names in a command's usage lines without their two dashes, as OptionRule
// holds them. "[--all] [--json]" gives "all" and "json"; an option that appears in several forms
// counts once.
std::set<std::string> OptionsNamedIn(const Command& command) {
  std::set<std::string> names;
  const std::regex option("--([a-z][a-z-]*)");
  // The lines are copied into strings because sregex_iterator walks a std::string and keeps
  // iterators into it, so the string must outlive the search.
  for (const auto& form : command.Forms)
    for (const std::string& line : std::vector<std::string>(form.begin(), form.end()))
      for (std::sregex_iterator it(line.begin(), line.end(), option), end; it != end; ++it)
        names.insert((*it)[1]);
  return names;
}

TEST(AdminTable, EachUsageNamesExactlyTheOptionsItsCommandTakes) {
  for (const Command* command : AllCommands()) {
    std::set<std::string> accepted;
    for (const OptionRule& rule : command->Accepts) accepted.insert(std::string(rule.Name));
    // Comparing whole sets catches both errors: an option taken but not shown, and one shown but
    // not taken.
    EXPECT_EQ(OptionsNamedIn(*command), accepted) << CommandWords(*command);
    EXPECT_FALSE(command->Forms.empty()) << CommandWords(*command);
    EXPECT_NE(command->Run, nullptr) << CommandWords(*command);
    // --ini is every site command's, and init's own file to create.
    EXPECT_EQ(accepted.count("ini") == 1, !command->FindsSite) << CommandWords(*command);
  }
}

TEST(AdminTable, EachCommandAndVerbHasOneRow) {
  std::set<std::string> seen;
  for (const Command* command : AllCommands()) {
    std::vector<std::string_view> verbs = command->Verbs;
    // A command without verbs gets an empty one, so that it still puts one entry, such as "list ",
    // into the set and a second row for the same word is noticed.
    if (verbs.empty()) verbs.push_back("");
    for (std::string_view verb : verbs)
      EXPECT_TRUE(seen.insert(std::string(command->Word) + " " + std::string(verb)).second)
          << command->Word << " " << verb;
  }
}

// Returns standard output followed by error output, so a caller cannot tell from the text which
// stream a message went to. A wrong exit code is reported here, with the error text.
std::string Answer(const std::vector<std::string>& arguments, int expected) {
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(RunAdmin(arguments, in, out, err), expected) << err.str();
  return out.str() + err.str();
}

// Each row reached by its words: its own help, and in --help under its section.
TEST(AdminTable, EveryCommandHasItsHelpInTheWholeHelpAndOnItsOwn) {
  const std::string whole = Answer({"--help"}, 0);
  for (const Command* command : AllCommands()) {
    std::vector<std::string> words = {std::string(command->Word)};
    // A row with several verbs has one help text, so asking through its last verb is enough to
    // reach it.
    if (!command->Verbs.empty()) words.push_back(std::string(command->Verbs.back()));
    words.push_back("--help");
    const std::string own = Answer(words, 0);
    EXPECT_EQ(own.rfind("Usage: diaryadmin " + words[0], 0), 0u) << own;
    // The first usage line stands two blanks in, after the command's words. The same line must be
    // in the whole help, so the two outputs cannot drift apart.
    const std::string form = "  " + CommandWords(*command) + " " + std::string(command->Forms[0][0]) + "\n";
    EXPECT_NE(own.find(form), std::string::npos) << form << own;
    EXPECT_NE(whole.find(form), std::string::npos) << form;
    std::istringstream help{std::string(command->Help)};
    for (std::string line; std::getline(help, line);) {
      // Help lines are indented by six blanks, and the closing newline in the search makes sure
      // that the line was not cut or continued.
      EXPECT_NE(own.find("      " + line + "\n"), std::string::npos) << line << "\n" << own;
      EXPECT_NE(whole.find("      " + line + "\n"), std::string::npos) << line;
    }
  }
  // "help" first asks the same.
  EXPECT_EQ(Answer({"help", "user", "add"}, 0), Answer({"user", "add", "--help"}, 0));
  EXPECT_EQ(Answer({"help"}, 0), whole);
}

struct RefusalCase {
  std::vector<std::string> Arguments;
  // The beginning of the expected answer; what follows it, such as the usage, may be left out of a
  // row.
  std::string Message;
};

// The parser's answers to command lines it cannot take, before any site is read.
TEST(AdminTable, TheParserAnswersInTheToolsOwnWords) {
  // Several rows pin small distinctions. An option's name ends at "=", so "--bogus=1" is reported
  // as --bogus. An empty value, as in "--ini=", counts as none at all. Options cannot stand before
  // the command, which is why "--ini x list" is refused at --ini.
  const RefusalCase cases[] = {
      {{"list", "--all=true"}, "diaryadmin: --all takes no value\nUsage: diaryadmin list [--all] [--json]\n"},
      {{"check", "--repair=", "--ini", "x"}, "diaryadmin: --repair takes no value\n"},
      {{"list", "--ini"}, "diaryadmin: --ini needs a value\n"},
      {{"list", "--ini="}, "diaryadmin: --ini needs a value\n"},
      {{"list", "--ini", "a", "--ini", "b"}, "diaryadmin: --ini given twice\n"},
      {{"list", "--bogus=1"}, "diaryadmin: unknown option --bogus\n"},
      {{"list", "-5"}, "diaryadmin: unknown option -5\n"},
      {{"--ini", "x", "list"}, "diaryadmin: unknown option --ini\n"},
      {{"junk", "list"}, "diaryadmin: unknown command \"junk\"\n"},
      {{"user", "junk", "hide", "--id", "1"}, "diaryadmin: unknown user command \"junk\" (add, passwd, rename, hide, show, mark, unmark or remove)\n"},
      {{"user", "hide", "--id", "1", "show"}, "diaryadmin: unexpected argument \"show\"\n"},
      {{"user", "--id", "1"}, "diaryadmin: user needs a command: add, passwd, rename, hide, show, mark, unmark or remove\n"},
      {{"feed", "list", "--id", "one"}, "diaryadmin: --id takes a user id (a whole number), not \"one\"\n"},
      {{"feed", "list", "--id", "1", "--logon", "a"}, "diaryadmin: --id and --logon both name the user: give one\n"},
      {{"feed", "add", "--id", "1", "--users", "1,,2"}, "diaryadmin: --users takes ids separated by commas, not \"1,,2\"\n"},
      {{"init", "--site", "/nonexistent/x", "--time-zone", "Mars/Base"},
       "diaryadmin: --time-zone Mars/Base is no zone of the tz database (for example Europe/Berlin)\n"},
      {{"site", "--from", "x"}, "diaryadmin: site needs a command: update\n"},
      {{"--"}, "diaryadmin: unknown option --\n"},
  };
  for (const RefusalCase& c : cases) {
    std::string line;
    for (const std::string& word : c.Arguments) line += word + " ";
    // Exit code 2 means the command line itself was refused. The two calls after the loop expect
    // 1, because there the parser is satisfied and the work fails.
    const std::string answer = Answer(c.Arguments, 2);
    EXPECT_EQ(answer.rfind(c.Message, 0), 0u) << line << "\n" << answer;
  }
  // Values may begin with one "-" (group ids do) and may be a command's name.
  const std::string negative = Answer({"group", "hide", "--id", "-268435455", "--ini", "/nonexistent/orvo.ini"}, 1);
  // The complaint about the unreadable file proves that the negative id got past the parser as a
  // value and was not taken for an option, as "-5" is above.
  EXPECT_NE(negative.find("Cannot read /nonexistent/orvo.ini"), std::string::npos) << negative;
  const std::string named = Answer({"user", "add", "--logon", "list", "--name", "check", "--password-stdin", "--ini",
                                 "/nonexistent/orvo.ini"},
                                1);
  EXPECT_NE(named.find("Cannot read /nonexistent/orvo.ini"), std::string::npos) << named;
}

// The block of text under a heading: from the first indented line to the first that is not.
std::string CodeBlockAfter(const std::string& path, const std::string& heading, const std::string& subheading) {
  std::ifstream file(path);
  std::string line, block;
  // The subheading counts only after its heading, since other sections of a manual may have a
  // subheading of the same text.
  bool inSection = false, inSub = false;
  // Blank lines between the subheading and the block are passed over because the block is still
  // empty. Once it has text, the first line without four leading blanks ends it, even an empty
  // one. A file that cannot be opened gives an empty block, which then differs from the synopsis.
  while (std::getline(file, line)) {
    if (line == heading) inSection = true;
    else if (inSection && line == subheading) inSub = true;
    else if (inSub && line.rfind("    ", 0) == 0) block += line.substr(4) + "\n";
    else if (inSub && !block.empty()) break;
  }
  return block;
}

TEST(AdminTable, TheManualsShowTheTablesSynopsis) {
  // The manuals lie one level above the folder of site files.
  const std::string source = std::string(SITE_SOURCE_DIR) + "/../";
  const std::string synopsis = Synopsis(AdminTool());
  EXPECT_EQ(CodeBlockAfter(source + "README.md", "## diaryadmin(8)", "### Synopsis"), synopsis);
  EXPECT_EQ(CodeBlockAfter(source + "doc/manual.md",
                           "# diaryadmin 8 \"create a diary site and keep its users, groups and memberships\"",
                           "## SYNOPSIS"),
            synopsis);
}

}  // namespace
