// diarymon's command line: every wrong one is refused before the monitor serves
// anything, with the problem named and the usage, exit status 2.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "support/Harness.h"

namespace fs = std::filesystem;

namespace {

// Runs the program once per table row and checks exit status, both output streams and the file
// system. The checks are EXPECT, so one failing row does not stop the later ones.
TEST(MonitorCommandLine, AWrongCommandLineIsRefusedWithItsProblemAndTheUsage) {
  AdminSite scratch;  // only its temporary folder is used
  const std::string socket = scratch.Root + "m.sock";
  // Arguments holds only the words under test. Problem is the exact text expected between
  // "diarymon: " and the line end.
  struct Case {
    std::vector<std::string> Arguments;
    std::string Problem;
  } cases[] = {
      {{"--frobnicate"}, "unknown argument --frobnicate"},
      {{"extra"}, "unknown argument extra"},
      {{"--socket"}, "--socket needs a path"},
      {{"--socket="}, "--socket needs a path"},
      {{"--linger"}, "--linger needs a whole number of seconds, 0 or more, not \"\""},
      {{"--linger", "abc"}, "--linger needs a whole number of seconds, 0 or more, not \"abc\""},
      {{"--linger=-1"}, "--linger needs a whole number of seconds, 0 or more, not \"-1\""},
      {{"--linger", "5s"}, "--linger needs a whole number of seconds, 0 or more, not \"5s\""},
      {{"--linger", "99999999999"}, "--linger needs a whole number of seconds, 0 or more, not \"99999999999\""},
      {{"--idle-seconds", "0"}, "--idle-seconds needs a whole number from 1 to 86400, not \"0\""},
      {{"--idle-seconds=86401"}, "--idle-seconds needs a whole number from 1 to 86400, not \"86401\""},
      {{"--idle-seconds=x"}, "--idle-seconds needs a whole number from 1 to 86400, not \"x\""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"-automation", "--socket", socket};
    // The case's words go last, after a valid start. A bare "--socket" or "--linger" therefore
    // ends the command line and has no following word to take as its value.
    arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
    // Bounded, so that a monitor which wrongly starts fails the case instead of hanging it.
    const RunResult r = RunProgram(DIARYMON_BINARY, arguments, {{"PATH", "/usr/bin:/bin"}}, "",
                                    std::chrono::seconds(60));
    EXPECT_EQ(r.Status, 2) << c.Problem;
    EXPECT_EQ(r.Out, "") << c.Problem;
    // rfind with position 0 can match only at the start, so this is a prefix test: the problem
    // line must be exact, while the usage may go on after its first option.
    EXPECT_EQ(r.Err.rfind("diarymon: " + c.Problem + "\nusage: diarymon [--socket PATH]", 0), 0u) << r.Err;
    EXPECT_FALSE(fs::exists(socket)) << c.Problem;
  }
}

// The first list joins values with "=", the second passes them as separate words. The values
// include accepted limits: linger 0, and idle-seconds 86400, one below the 86401 refused above.
TEST(MonitorCommandLine, BothFormsOfEveryOptionAreTakenAndHelpGoesToStandardOutput) {
  // --version answers once everything before it was read without a complaint.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--socket=/tmp/x.sock", "--linger=0", "--idle-seconds=3", "--version"},
        std::vector<std::string>{"--socket", "/tmp/x.sock", "--linger", "600", "--idle-seconds", "86400", "/Embedding",
                                 "--version"}}) {
    const RunResult r = RunProgram(DIARYMON_BINARY, arguments, {{"PATH", "/usr/bin:/bin"}}, "");
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, std::string("diarymon ") + ORVO_VERSION + "\n");
  }
  const RunResult help = RunProgram(DIARYMON_BINARY, {"--help"}, {{"PATH", "/usr/bin:/bin"}}, "");
  EXPECT_EQ(help.Status, 0);
  EXPECT_EQ(help.Out.rfind("usage: diarymon [--socket PATH]", 0), 0u) << help.Out;
  // A refusal prints the same usage on standard error, so the empty stream here shows that
  // requested help is not treated as one.
  EXPECT_EQ(help.Err, "");
}

}  // namespace
