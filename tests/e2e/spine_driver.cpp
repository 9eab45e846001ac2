// The request spine through the built orvo: input, identity, kinds, answers, failures.
#include <gtest/gtest.h>

#include <filesystem>

#include "Harness.h"

namespace {

// Sends requests to the built orvo and checks the redirect it answers with and, where a page is
// produced, the exact bytes written into the user's folder. The fixture's users include pairs that
// share a login, so the tests can tell which one is chosen. This template is filled in by the
// program, and MainPage builds the text expected from it. The tests go through reading the input,
// identifying the user, choosing the kind of request and failing, and some send several requests
// in a row because the form method is kept between them.
const std::string MainTemplate =
    "<html>\r\n"
    "<form action=\"***ORVO_PATH***\" method=\"***METHOD***\">\r\n"
    "\r\n"
    "<a href=\"***ORVO_PATH***?view=Day&userid=***USER_ID***\">***USER_ID*** ***OTHER***</a>\r\n"
    "</html>\r\n";

class SpineTest : public ::testing::Test {
 protected:
  // Users 4 and 5 share the login twin, and users 3 and 6 share hal. User 3 is added with two
  // extra flags and is passed over when hal is looked up, which gives user 6.
  void SetUp() override {
    site.AddUser(1, "Berg, Anna", "anna");
    site.AddUser(2, "Alm, Per", "per");
    site.AddUser(3, "Hidden, Hal", "hal", false, true);
    site.AddUser(4, "Twin, First", "twin");
    site.AddUser(5, "Twin, Second", "twin");
    site.AddUser(6, "Shadow, Sue", "hal");
    site.WriteTemplate("diary2.htm", MainTemplate);
  }
  // The result differs from the template in more than the filled markers: the empty line is
  // dropped, and the unknown marker ***OTHER*** stays as it is. The method is Post unless the user
  // has chosen another.
  std::string MainPage(const std::string& id, const std::string& method = "Post") const {
    return "<html>\r\n<form action=\"/diary/orvo.cgi\" method=\"" + method +
           "\">\r\n<a href=\"/diary/orvo.cgi?view=Day&userid=" + id + "\">" + id + " ***OTHER***</a>\r\n</html>\r\n";
  }
  AdminSite site;
};

TEST_F(SpineTest, EmptyRequestIsUnidentified) {
  auto env = site.Environment();
  const RunResult r = RunProgram(ORVO_BINARY, {}, env, "");
  EXPECT_EQ(r.Out, Location("/diary/error002.htm"));
  // An error page is a regular answer, so the exit status is still 0.
  EXPECT_EQ(r.Status, 0);
}

TEST_F(SpineTest, MainPageIsWrittenIntoTheUsersFolder) {
  const RunResult r = site.Get("view=Main&userid=1");
  // ASSERT stops the test here, since the file is worth comparing only after the right redirect.
  ASSERT_EQ(r.Out, Location("/diary/1/diary2.htm"));
  EXPECT_EQ(site.ReadFile("diary/1/diary2.htm"), MainPage("1"));
  EXPECT_TRUE(r.Err.empty()) << r.Err;
}

// With user 1 known, a wrong case, an entry type that does not fit the action, or no view and
// action at all end on error001. A valid view without a user ends on error002.
TEST_F(SpineTest, KindIsDecidedAfterIdentity) {
  EXPECT_EQ(site.Get("view=main&userid=1").Out, Location("/diary/error001.htm"));
  EXPECT_EQ(site.Get("view=Main").Out, Location("/diary/error002.htm"));
  EXPECT_EQ(site.Get("action=Edit_Preferences&entrytype=1&userid=1").Out, Location("/diary/error001.htm"));
  EXPECT_EQ(site.Get("action=Add_Note&entrytype=6&userid=1").Out, Location("/diary/error001.htm"));
  EXPECT_EQ(site.Get("userid=1").Out, Location("/diary/error001.htm"));
}

TEST_F(SpineTest, MissingTemplateGivesError006) {
  site.WriteTemplate("diary2.htm", "");
  std::remove((site.Diary + "diary2.htm").c_str());
  EXPECT_EQ(site.Get("view=Main&userid=1").Out, Location("/diary/error006.htm"));
  // The failed request must not leave a page behind in the user's folder.
  EXPECT_FALSE(site.Exists("diary/1/diary2.htm"));
}

TEST_F(SpineTest, BadEscapeIsAnInvalidValueAndNoFailureReport) {
  // A parameter that is never looked up is never decoded.
  const RunResult unread = site.Get("userid=1&view=Main&entry=%ZZ");
  // Planted between the two requests, so the comparison below shows whether the bad one replaced
  // or extended the report.
  site.WriteFile("diary/errorcode.txt", "In ORVO.EXE\r\nError: earlier\r\n");
  const RunResult bad = site.Get("userid=%ZZ&view=Main");
  EXPECT_EQ(bad.Out, Location("/diary/error004.htm"));
  EXPECT_NE(bad.Err.find("ZZ"), std::string::npos) << bad.Err;
  // What the user sent is no failure of the diary: the last report stays.
  EXPECT_EQ(site.ReadFile("diary/errorcode.txt"), "In ORVO.EXE\r\nError: earlier\r\n");
  EXPECT_EQ(unread.Out, Location("/diary/1/diary2.htm"));
}

TEST_F(SpineTest, QueryOf3999CharactersIsTakenAnd4000IsTooLong) {
  const std::string head = "view=Main&userid=1&pad=";
  // The head is 23 characters long, so the padding is 3976 characters here and 3977 in the next
  // line. A query that is too long ends as unidentified although it names user 1.
  const std::string q3999 = head + std::string(3999 - head.size(), 'x');
  const std::string q4000 = head + std::string(4000 - head.size(), 'x');
  EXPECT_EQ(site.Get(q3999).Out, Location("/diary/1/diary2.htm"));
  EXPECT_EQ(site.Get(q4000).Out, Location("/diary/error002.htm"));
}

TEST_F(SpineTest, PostBodyReadsExactlyContentLength) {
  auto env = site.Environment();
  env["REQUEST_METHOD"] = "POST";
  // "view=Main&userid=2" is exactly 18 characters; reading on would give userid 22222, which does
  // not exist.
  env["CONTENT_LENGTH"] = "18";
  // The characters after the 18th would name another user.
  const RunResult r = RunProgram(ORVO_BINARY, {}, env, "view=Main&userid=22222");
  // A page asked for by POST gets a name of its own below the folder p. The part before
  // "-diary2.htm" is not fixed, so only the start and end are compared.
  EXPECT_TRUE(r.Out.starts_with("Location: /diary/2/p/") && r.Out.ends_with("-diary2.htm\r\n\r\n")) << r.Out;
}

TEST_F(SpineTest, QueryStringWinsOverBody) {
  const RunResult r = site.Post("view=Main&userid=2", {{"QUERY_STRING", "view=Main&userid=1"}});
  // The plain path, without the p folder of a body request, also shows that the query string was
  // used.
  EXPECT_EQ(r.Out, Location("/diary/1/diary2.htm"));
}

TEST_F(SpineTest, BadContentLengthIsAnEmptyRequest) {
  for (const char* length : {"", "abc", "0", "-5"}) {
    auto env = site.Environment();
    env["CONTENT_LENGTH"] = length;
    // The body names user 1, so error002 shows that it was not taken as the request.
    EXPECT_EQ(RunProgram(ORVO_BINARY, {}, env, "view=Main&userid=1").Out, Location("/diary/error002.htm"))
        << length;
  }
}

struct LogonCase {
  const char* Query;
  const char* Answer;
};

// SpineTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LogonCases : public SpineTest, public ::testing::WithParamInterface<LogonCase> {};

TEST_P(LogonCases, IdentifiesByLogon) { EXPECT_EQ(site.Get(GetParam().Query).Out, Location(GetParam().Answer)); }

// Logons match without regard to case. A plus sign decodes to a space, which is not trimmed, so
// "+anna" and "anna+" match nobody. The shared login twin gives user 4, a userid that is no number
// identifies nobody, and a valid userid wins over a logon naming someone else.
INSTANTIATE_TEST_SUITE_P(
    Logons, LogonCases,
    ::testing::Values(LogonCase{"view=Main&logon=ANNA", "/diary/1/diary2.htm"},
                      LogonCase{"view=Main&logon=+anna", "/diary/error002.htm"},
                      LogonCase{"view=Main&logon=anna+", "/diary/error002.htm"},
                      LogonCase{"view=Main&logon=twin", "/diary/4/diary2.htm"},
                      LogonCase{"view=Main&logon=hal", "/diary/6/diary2.htm"},
                      LogonCase{"view=Main&logon=nobody", "/diary/error002.htm"},
                      LogonCase{"view=Main&userid=x1", "/diary/error002.htm"},
                      LogonCase{"view=Main&userid=2&logon=anna", "/diary/2/diary2.htm"}));

// The query may repeat the user of the web server's login but not name another: with anna logged
// in, userid=1 is accepted and userid=2 is refused. A shared login is resolved as it is for a
// logon parameter, so hal gives user 6.
TEST_F(SpineTest, WebServerLoginDecidesTheUser) {
  const std::map<std::string, std::string> anna = {{"REMOTE_USER", "anna"}};
  EXPECT_EQ(site.Get("view=Main", anna).Out, Location("/diary/1/diary2.htm"));
  EXPECT_EQ(site.Get("view=Main&userid=1", anna).Out, Location("/diary/1/diary2.htm"));
  EXPECT_EQ(site.Get("view=Main&userid=2", anna).Out, Location("/diary/error002.htm"));
  EXPECT_EQ(site.Get("view=Main&logon=per", anna).Out, Location("/diary/error002.htm"));
  EXPECT_EQ(site.Get("view=Main&logon=anna", anna).Out, Location("/diary/1/diary2.htm"));
  EXPECT_EQ(site.Get("view=Main", {{"REMOTE_USER", "stranger"}}).Out, Location("/diary/error002.htm"));
  EXPECT_EQ(site.Get("view=Main", {{"REMOTE_USER", "hal"}}).Out, Location("/diary/6/diary2.htm"));
}

TEST_F(SpineTest, RequireLoginRefusesRequestsWithoutLogin) {
  site.SetIni("security", "RequireLogin", "1");
  // The same request succeeds without this setting; now a userid alone is not enough.
  EXPECT_EQ(site.Get("view=Main&userid=1").Out, Location("/diary/error002.htm"));
  EXPECT_EQ(site.Get("view=Main", {{"REMOTE_USER", "per"}}).Out, Location("/diary/2/diary2.htm"));
}

TEST_F(SpineTest, FormMethodIsKeptInSessionFile) {
  EXPECT_EQ(site.Get("view=Main&userid=1&methodtouse=Get").Out, Location("/diary/1/diary2.htm"));
  EXPECT_EQ(site.ReadFile("diary/1/diary2.htm"), MainPage("1", "Get"));
  // No method is sent this time, so Get on the page can only come from what the first request
  // stored.
  site.Get("view=Main&userid=1");
  EXPECT_EQ(site.ReadFile("diary/1/diary2.htm"), MainPage("1", "Get"));
  EXPECT_FALSE(site.Exists("diary/2/session.ini"));
  site.Get("view=Main&userid=2");
  // The choice belongs to one user: user 2 still gets the default Post.
  EXPECT_EQ(site.ReadFile("diary/2/diary2.htm"), MainPage("2"));
}

TEST_F(SpineTest, FormMethodIsEscapedInPages) {
  // The value decodes to "><script>, which would close the attribute if it were written into the
  // page unescaped.
  site.Get("view=Main&userid=1&methodtouse=%22%3E%3Cscript%3E");
  EXPECT_EQ(site.ReadFile("diary/1/diary2.htm"), MainPage("1", "&quot;&gt;&lt;script&gt;"));
}

TEST_F(SpineTest, MethodWithLineBreakCannotInjectKeys) {
  site.Get("view=Main&userid=1&methodtouse=Get");
  // The value decodes to Get, a line break, [ids], another line break and LastEntry=0, which would
  // add a section to the session file.
  const RunResult r = site.Get("view=Main&userid=1&methodtouse=Get%0D%0A%5Bids%5D%0D%0ALastEntry%3D0");
  EXPECT_EQ(r.Out, Location("/exception.html"));
  // The file must still hold exactly what the first request stored, so the refused value changes
  // nothing.
  EXPECT_EQ(site.ReadFile("diary/1/session.ini"), "[Config]\nForm method=Get\n");
}

TEST_F(SpineTest, MissingPageFolderEndsOnExceptionPage) {
  // User 0 has no record: nobody is identified.
  EXPECT_EQ(site.Get("view=Main&userid=0").Out, Location("/diary/error002.htm"));
  // User 1's folder gone: the page cannot be written.
  std::filesystem::remove_all(site.Diary + "1");
  // A page that cannot be written ends on the exception page, unlike a missing template, which has
  // its own error006.
  EXPECT_EQ(site.Get("view=Main&userid=1").Out, Location("/exception.html"));
}

TEST_F(SpineTest, MissingConfigurationFailsAtFirstFile) {
  auto env = site.Environment();
  env["ORVO_INI"] = site.Root + "absent.ini";
  // User 1 exists in the site, so this query would succeed with the normal configuration.
  env["QUERY_STRING"] = "view=Main&userid=1";
  // No paths: users.data cannot be found, so no user is known.
  EXPECT_EQ(RunProgram(ORVO_BINARY, {}, env, "").Out, Location("/diary/error002.htm"));
}

}  // namespace
