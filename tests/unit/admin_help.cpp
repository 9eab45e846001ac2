// diaryadmin COMMAND --help: the part of the usage that describes the command.
#include <gtest/gtest.h>

#include <sstream>

#include "admin/Commands.h"
#include "admin/Help.h"

namespace {

// Checks the two texts diaryadmin gives about its own use: the help for --help, and the short
// usage lines for a wrong command line. Help cases go through RunAdmin as a real call would and
// look for pieces of text that must or must not appear. Usage cases call UsageLines directly and
// compare the whole answer, spacing included.
struct HelpCase {
  std::vector<std::string> Arguments;
  std::vector<std::string> Shown;
  std::vector<std::string> NotShown;
};

TEST(AdminHelp, EachCommandShowsItsOwnPart) {
  // NotShown proves that the text was narrowed to the command asked for. A group word alone, as in
  // "group", shows all its commands, and an unknown word falls back to the full usage, still with
  // status 0.
  const std::vector<HelpCase> cases = {
      {{"user", "add", "--help"}, {"Usage: diaryadmin user add", "  user add --logon L", "--password-stdin reads one"},
       {"user passwd", "group add", "backup"}},
      {{"user", "show", "--help"}, {"  user hide | show | mark | unmark", "hide: left out of every list"}, {"user add"}},
      {{"group", "--help"}, {"  group add --name NAME", "  group rename --id G"}, {"user add", "member add"}},
      {{"restore", "--help"}, {"  restore --from FILE.tar.gz [--force]", "Refused when the"}, {"backup --to"}},
      {{"--help"}, {"Usage: diaryadmin COMMAND", "user add", "check [--repair]"}, {}},
      {{"nonsense", "--help"}, {"Usage: diaryadmin COMMAND"}, {}},
  };
  for (const HelpCase& c : cases) {
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(RunAdmin(c.Arguments, in, out, err), 0);
    // The help is expected on out, not err; the whole output is printed when a piece is missing.
    for (const std::string& text : c.Shown) EXPECT_NE(out.str().find(text), std::string::npos) << text << "\n" << out.str();
    for (const std::string& text : c.NotShown) EXPECT_EQ(out.str().find(text), std::string::npos) << text << "\n" << out.str();
  }
}

// Expected is the complete answer, so a changed space or line break fails the case.
struct UsageCase {
  std::vector<std::string> Arguments;
  std::string Expected;
};

// A wrong command line is answered with the command lines alone, the first under
// "Usage:", continuation lines kept under the command's first word.
TEST(AdminHelp, UsageLinesOfTheCommandAsked) {
  // The answer narrows as far as the words are known. "member drop" has no such command, so both
  // member lines appear and the hint names "member" alone; the second line is indented by seven
  // spaces, the width of "Usage: ". An unknown first word, an unknown option and an empty command
  // line all get the general line.
  const std::vector<UsageCase> cases = {
      {{"group", "rename", "--bad"},
       "Usage: diaryadmin group rename --id G --name NAME\nTry \"diaryadmin group rename --help\".\n"},
      {{"user", "add"},
       "Usage: diaryadmin user add --logon L --name \"Last, First\"\n"
       "                           [--password-stdin | --generate-password | --no-password]\n"
       "Try \"diaryadmin user add --help\".\n"},
      {{"member", "drop"},
       "Usage: diaryadmin member add | remove --user U --group G\n"
       "       diaryadmin member add | remove --of ID --id ID\n"
       "Try \"diaryadmin member --help\".\n"},
      {{"list", "extra"}, "Usage: diaryadmin list [--all] [--json]\nTry \"diaryadmin list --help\".\n"},
      {{"frobnicate"}, "Usage: diaryadmin COMMAND [OPTIONS]\nTry \"diaryadmin --help\".\n"},
      {{"--frobnicate"}, "Usage: diaryadmin COMMAND [OPTIONS]\nTry \"diaryadmin --help\".\n"},
      {{}, "Usage: diaryadmin COMMAND [OPTIONS]\nTry \"diaryadmin --help\".\n"},
  };
  for (const UsageCase& c : cases) {
    std::string line;
    // Joins the words only to name the failing case.
    for (const std::string& word : c.Arguments) line += word + " ";
    EXPECT_EQ(UsageLines(AdminTool(), c.Arguments), c.Expected) << line;
  }
}

}  // namespace
