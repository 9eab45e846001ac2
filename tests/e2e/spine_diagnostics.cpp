// The web server's error log: one line on standard error per failed request, naming
// its cause; nothing for a request that succeeds. And --version of the three programs.
#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>

#include "support/FormPairs.h"
#include "support/Harness.h"
#include "writer_requests.h"

namespace {

// Runs the built programs and compares their standard error with the answer they give on standard
// output. The fixture prepares a site with one user (id 1, login anna) and its page templates, and
// a test then removes or misconfigures one thing before it sends a request. Failures with a fixed
// cause are compared as whole strings, so an extra line fails too; longer messages are matched by
// prefix or substring. The version tests at the end do without the fixture.
class DiagnosticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    site.AddUser(1, "Berg, Anna", "anna");
    site.CopySiteTemplates();
  }
  AdminSite site;
};

struct LogCase {
  const char* Name;
  std::string Query;
  std::map<std::string, std::string> Env;
  std::string Page;
  std::string Cause;
};

TEST_F(DiagnosticsTest, EachErrorPageLogsOneLineWithItsCause) {
  // Each row breaks one thing: view=main differs from the accepted view=Main only in case, zed is
  // no login that SetUp adds, and no month has a day 32.
  const std::vector<LogCase> cases = {
      {"unknown view", "view=main&userid=1", {}, "/diary/error001.htm",
       "the request names no view or action the diary knows"},
      {"unknown login", "view=Main", {{"REMOTE_USER", "zed"}}, "/diary/error002.htm",
       "the web server's login \"zed\" is no diary user, or the request names another user"},
      {"nobody named", "view=Main", {}, "/diary/error002.htm", "the request names no diary user (userid or logon)"},
      {"bad day", "view=Day&userid=1&day=32&month=May&year=2024", {}, "/diary/error004.htm",
       "a value in the request is out of range"},
  };
  for (const LogCase& c : cases) {
    const RunResult r = site.Get(c.Query, c.Env);
    EXPECT_EQ(r.Out, Location(c.Page)) << c.Name;
    // Page serves twice, as the redirect target and inside the log line, so both must name the
    // same page.
    EXPECT_EQ(r.Err, "orvo: " + c.Page + ": " + c.Cause + "\n") << c.Name;
  }
}

TEST_F(DiagnosticsTest, SuccessfulRequestLogsNothing) {
  const RunResult r = site.Get("view=Main&userid=1");
  EXPECT_EQ(r.Out, Location("/diary/1/diary2.htm"));
  EXPECT_EQ(r.Err, "");
}

TEST_F(DiagnosticsTest, MissingTemplateIsNamed) {
  // SetUp has already copied this template, so it has to go before the request is sent.
  std::remove((site.Diary + "diary2.htm").c_str());
  const RunResult r = site.Get("view=Main&userid=1");
  EXPECT_EQ(r.Out, Location("/diary/error006.htm"));
  EXPECT_EQ(r.Err, "orvo: /diary/error006.htm: the template " + site.Diary + "diary2.htm is missing\n");
}

TEST_F(DiagnosticsTest, ExceptionLogsTheMessageOfErrorcodeTxt) {
  std::filesystem::remove_all(site.Diary + "1");  // the page cannot be written
  const RunResult r = site.Get("userid=1&view=Main");
  EXPECT_EQ(r.Out, Location("/exception.html"));
  const std::string report = site.ReadFile("diary/errorcode.txt");
  // The message starts 7 characters after "Error: " begins, and the 9 taken off the length are
  // those 7 plus the two characters that end the report. For "In ORVO.EXE\r\nError: earlier\r\n"
  // the size is 29 and the find gives 13, so 7 characters from position 20 remain: "earlier".
  const std::string message = report.substr(report.find("Error: ") + 7, report.size() - report.find("Error: ") - 9);
  EXPECT_EQ(r.Err, "orvo: /exception.html: " + message + "\n");
}

TEST_F(DiagnosticsTest, MissingConfigurationIsAConfigurationProblem) {
  const std::string absent = site.Root + "absent.ini";
  auto env = site.Environment();
  env["ORVO_INI"] = absent;
  env["QUERY_STRING"] = "view=Main";
  // This login belongs to a user of the site, so only the absent configuration keeps the request
  // from being identified.
  env["REMOTE_USER"] = "anna";
  const RunResult r = RunProgram(ORVO_BINARY, {}, env, "");
  // The page stays the one for an unidentified user; the log tells the real reason.
  EXPECT_EQ(r.Out, Location("/diary/error002.htm"));
  // rfind with position 0 tests for a prefix; the text after "(then: " is left open.
  EXPECT_EQ(r.Err.rfind("orvo: /diary/error002.htm: configuration problem: cannot read " + absent +
                            ": No such file or directory (then: ",
                        0),
            0u)
      << r.Err;
  // Both causes must share a single line.
  EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1);
}

TEST_F(DiagnosticsTest, ConfigurationWithoutDiaryFolderIsAConfigurationProblem) {
  site.WriteFile("bare.ini", "[server]\nType=WebSite\n");
  const RunResult r = site.Get("view=Main&userid=1", {{"ORVO_INI", site.Root + "bare.ini"}});
  EXPECT_NE(r.Err.find("configuration problem: " + site.Root + "bare.ini names no diary folder ([paths] Orvo)"),
            std::string::npos)
      << r.Err;
  // errorcode.txt has no diary folder to go to, and is not left in the current folder.
  EXPECT_FALSE(site.Exists("diary/errorcode.txt"));
}

TEST_F(DiagnosticsTest, LockFailureNamesMonitorProgramAndSocket) {
  const std::string program = site.Root + "no-such-diarymon";
  // No file is created at this path, so no monitor can be started from it.
  site.SetIni("monitor", "Program", program);
  site.SetIni("monitor", "WaitSeconds", "1");
  const auto body =
      Query(writer_e2e::AppointmentRequest("Add_Appointment", {2024, 5, 6, 40}, 4, "1"));
  const RunResult r = site.Post(body);
  EXPECT_EQ(r.Out, Location("/exception.html"));
  EXPECT_NE(r.Err.find("from the monitor " + program + " on the socket " + site.Socket), std::string::npos) << r.Err;
  // The report must name the program as well, not only the log.
  EXPECT_NE(site.ReadFile("diary/errorcode.txt").find(program), std::string::npos);
}

TEST(VersionTest, EveryProgramTellsItsVersion) {
  const std::vector<std::pair<std::string, std::string>> programs = {
      {ORVO_BINARY, "orvo"}, {DIARYMON_BINARY, "diarymon"}, {DIARYADMIN_BINARY, "diaryadmin"}};
  for (const auto& [binary, name] : programs) {
    // The environment holds nothing but PATH, so the version must be told without a configuration
    // or a request.
    const RunResult r = RunProgram(binary, {"--version"}, {{"PATH", "/usr/bin:/bin"}}, "");
    EXPECT_EQ(r.Status, 0) << name;
    EXPECT_EQ(r.Out, name + " " + ORVO_VERSION + "\n") << name;
  }
}

TEST(VersionTest, OrvoUnderAWebServerTakesNoArguments) {
  // A web server may pass a query without "=" as arguments: still a request.
  AdminSite site;
  auto env = site.Environment();
  // With a web server's environment the same argument no longer prints the version; it names no
  // user and ends on error002.
  env["QUERY_STRING"] = "--version";
  EXPECT_EQ(RunProgram(ORVO_BINARY, {"--version"}, env, "").Out, Location("/diary/error002.htm"));
}

}  // namespace
