// diaryadmin COMMAND --help: the part of the usage that describes the command.
#include <gtest/gtest.h>

#include <sstream>

#include "admin/Commands.h"

namespace {

struct tHelpCase {
  std::vector<std::string> Arguments;
  std::vector<std::string> Shown;
  std::vector<std::string> NotShown;
};

TEST(AdminHelp, EachCommandShowsItsOwnPart) {
  const std::vector<tHelpCase> cases = {
      {{"user", "add", "--help"}, {"Usage: diaryadmin user add", "  user add --logon L", "--password-stdin reads one"},
       {"user passwd", "group add", "backup"}},
      {{"user", "show", "--help"}, {"  user hide | show | mark | unmark", "hide: left out of every list"}, {"user add"}},
      {{"group", "--help"}, {"  group add --name NAME", "  group rename --id G"}, {"user add", "member add"}},
      {{"restore", "--help"}, {"  restore --from FILE.tar.gz [--force]", "Refused when the"}, {"backup --to"}},
      {{"--help"}, {"Usage: diaryadmin COMMAND", "user add", "check [--repair]"}, {}},
      {{"nonsense", "--help"}, {"Usage: diaryadmin COMMAND"}, {}},
  };
  for (const tHelpCase& c : cases) {
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(RunAdmin(c.Arguments, in, out, err), 0);
    for (const std::string& text : c.Shown) EXPECT_NE(out.str().find(text), std::string::npos) << text << "\n" << out.str();
    for (const std::string& text : c.NotShown) EXPECT_EQ(out.str().find(text), std::string::npos) << text << "\n" << out.str();
  }
}

}  // namespace
