// Secret feed addresses and entries that keep their identity, through the built program:
// an address made on the subscribe page reads the diaries without a login until it is
// revoked or its user hidden; edits keep an entry's UID and count up its SEQUENCE.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>

#include "e2e/views_store.h"
#include "support/Harness.h"
#include "writer_requests.h"

using namespace writer_e2e;

namespace {

const std::string Dumper = std::string(SITE_SOURCE_DIR) + "/../tests/e2e/ical_dump.py";

// Today moved by offset days, as orvo sees today.
When DayFromToday(int offset, int slot) {
  const views_test::TodayDate today = views_test::Today();
  int month = 1;
  while (views_test::MonthName[static_cast<size_t>(month - 1)] != today.Month) ++month;
  using namespace std::chrono;
  const year_month_day date{sys_days(year(std::stoi(today.Year)) / month / std::stoi(today.Day)) + days(offset)};
  return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day())), slot};
}

class FeedAddresses : public ::testing::Test {
 protected:
  AdminSite site;
  int32_t sales = 0;

  void SetUp() override {
    site.CopySiteTemplates();
    site.AddUser(1, "Berg, Anna", "anna");
    site.AddUser(2, "Alm, Per", "per");
    sales = site.AddGroup(1, "Sales");
    site.SetIni("site", "TimeZone", "Europe/Berlin");
    site.SetIni("site", "Name", "diary.example");
    site.SetIni("security", "RequireLogin", "1");
  }

  std::map<std::string, std::string> As(const std::string& logon) const { return {{"REMOTE_USER", logon}}; }

  // Makes an address on the subscribe page's form; answers the token the page shows.
  std::string MakeAddress(const std::string& selection, const std::string& logon = "anna") {
    const RunResult made = site.Post("action=Create_Feed&selection=" + selection, As(logon));
    const std::smatch found = Match(made.Out, "/diary/feed/([A-Za-z0-9_-]{43})\\.ics");
    EXPECT_FALSE(found.empty()) << made.Out << made.Err;
    return found.empty() ? "" : found[1].str();
  }

  // The feed fetched by its secret address, as the web server hands it to orvo: no login,
  // no query, the address after the program's.
  RunResult Fetch(const std::string& token, std::map<std::string, std::string> extra = {}) const {
    extra["PATH_INFO"] = "/" + token + ".ics";
    extra["QUERY_STRING"] = "";
    return site.Get("", extra);
  }

  std::string Dumped(const std::string& calendar) {
    site.WriteFile("dump.ics", calendar);
    const RunResult dump = RunProgram("/usr/bin/python3", {Dumper, site.Root + "dump.ics"}, {}, "");
    EXPECT_EQ(dump.Status, 0) << dump.Out << dump.Err;
    return dump.Out;
  }

  static std::smatch Match(const std::string& text, const std::string& pattern) {
    static std::string kept;
    kept = text;
    std::smatch match;
    std::regex_search(kept, match, std::regex(pattern));
    return match;
  }
};

std::string BodyOf(const std::string& answer) {
  const size_t at = answer.find("\r\n\r\n");
  return at == std::string::npos ? "" : answer.substr(at + 4);
}

TEST_F(FeedAddresses, AnAddressReadsItsDiariesWithoutLoginUntilRevoked) {
  const When soon = DayFromToday(2, 40);
  ASSERT_EQ(site.Post(Query(AppointmentRequest("Add_Appointment", soon, 4, "1")), As("anna")).Out,
            Location("/diary/1/week.htm"));
  ASSERT_EQ(site.Post(Query(With(AppointmentRequest("Add_Appointment", soon, 4, "2", "0", 2), "entry", "Per's")),
                      As("per"))
                .Out,
            Location("/diary/2/week.htm"));

  const std::string token = MakeAddress("own");
  ASSERT_EQ(token.size(), 43u);
  // The site keeps only the hash: the token is in no file.
  for (const std::string& name : site.List("admin/feeds")) {
    EXPECT_EQ(name.find(token), std::string::npos);
    EXPECT_EQ(site.ReadFile("admin/feeds/" + name).find(token), std::string::npos);
  }

  const RunResult fetched = Fetch(token);
  EXPECT_EQ(fetched.Out.rfind("Content-Type: text/calendar; charset=utf-8\r\n", 0), 0u) << fetched.Out;
  const std::string dumped = Dumped(BodyOf(fetched.Out));
  EXPECT_NE(dumped.find("CALNAME 'Diary: Anna Berg'"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("EVENT 1@diary.example"), std::string::npos) << dumped;
  EXPECT_EQ(dumped.find("Per's"), std::string::npos) << dumped;

  // A client that has the calendar already gets 304 without it.
  const std::smatch tag = Match(fetched.Out, "ETag: (\"[0-9a-f]+\")");
  ASSERT_FALSE(tag.empty());
  const RunResult again = Fetch(token, {{"HTTP_IF_NONE_MATCH", tag[1].str()}});
  EXPECT_EQ(again.Out.rfind("Status: 304 Not Modified\r\n", 0), 0u) << again.Out;
  EXPECT_EQ(BodyOf(again.Out), "");

  // The subscribe page lists it masked; Revoke ends it at once.
  ASSERT_EQ(site.Get("view=Subscribe", As("anna")).Out, Location("/diary/1/subscribe.htm"));
  const std::string page = site.ReadFile("diary/1/subscribe.htm");
  EXPECT_EQ(page.find(token), std::string::npos);
  const std::smatch id = Match(page, "name=\"address\" value=\"([0-9a-f]{16})\"");
  ASSERT_FALSE(id.empty()) << page;
  EXPECT_NE(page.find("/diary/feed/" + token.substr(0, 4) + "\u2026.ics"), std::string::npos);
  EXPECT_EQ(site.Post("action=Revoke_Feed&address=" + id[1].str(), As("per")).Out, Location("/diary/error004.htm"));
  EXPECT_EQ(site.Post("action=Revoke_Feed&address=" + id[1].str(), As("anna")).Out,
            Location("/diary/1/subscribe.htm"));
  const RunResult revoked = Fetch(token);
  EXPECT_EQ(revoked.Out.rfind("Status: 404 Not Found\r\n", 0), 0u) << revoked.Out;
  // The log names the address only by its first characters.
  EXPECT_NE(revoked.Err.find("/diary/feed/" + token.substr(0, 4) + "\u2026"), std::string::npos) << revoked.Err;
  EXPECT_EQ(revoked.Err.find(token), std::string::npos) << revoked.Err;
}

TEST_F(FeedAddresses, AHiddenOrRemovedUsersAddressAnswersNothing) {
  const std::string token = MakeAddress("own");
  EXPECT_EQ(Fetch(token).Out.rfind("Content-Type: text/calendar", 0), 0u);
  site.AddUser(1, "Berg, Anna", "anna", false, true);
  EXPECT_EQ(Fetch(token).Out.rfind("Status: 404 Not Found\r\n", 0), 0u);
  site.AddUser(1, "Berg, Anna", "anna");
  EXPECT_EQ(Fetch(token).Out.rfind("Content-Type: text/calendar", 0), 0u);
}

TEST_F(FeedAddresses, SelectionsGroupsAndRefusals) {
  const std::string group = MakeAddress("group&group=" + std::to_string(sales));
  EXPECT_NE(Dumped(BodyOf(Fetch(group).Out)).find("CALNAME 'Diary: Sales'"), std::string::npos);
  site.WriteFile("admin/1.ini", "[View]\r\nusers=1,2\r\ngroups=0\r\n");
  const std::string preferred = MakeAddress("preferences");
  EXPECT_NE(Dumped(BodyOf(Fetch(preferred).Out)).find("CALNAME 'Diary: Anna Berg, Per Alm'"), std::string::npos);
  const std::string viewing = MakeAddress("viewing&useridlist=2,2&groupidlist=0");
  EXPECT_NE(Dumped(BodyOf(Fetch(viewing).Out)).find("CALNAME 'Diary: Per Alm'"), std::string::npos);

  for (const std::string body : {"action=Create_Feed&selection=group&group=5", "action=Create_Feed&selection=group&group=-7",
                                 "action=Create_Feed&selection=viewing", "action=Create_Feed&selection=all",
                                 "action=Revoke_Feed&address=xyz", "action=Revoke_Feed&address=0123456789abcdef"})
    EXPECT_EQ(site.Post(body, As("anna")).Out, Location("/diary/error004.htm")) << body;
  // Preferences that name nobody, or name diaries badly, make no address; refused before the form token.
  for (const std::string preferences : {"[View]\r\nusers=0\r\ngroups=0\r\n", "[View]\r\nusers=1,x\r\n"}) {
    site.WriteFile("admin/1.ini", preferences);
    EXPECT_EQ(site.Post("action=Create_Feed&selection=preferences", As("anna")).Out, Location("/diary/error004.htm"))
        << preferences;
  }
  EXPECT_EQ(site.Post("action=Create_Feed", As("anna")).Out, Location("/diary/error005.htm"));
  // Made and revoked only by the page's own forms.
  EXPECT_EQ(site.Get("action=Create_Feed&selection=own", As("anna")).Out, Location("/diary/error009.htm"));
  EXPECT_EQ(site.Post("action=Create_Feed&selection=own", {{"REMOTE_USER", "anna"}, {"HTTP_SEC_FETCH_SITE", "cross-site"}}).Out,
            Location("/diary/error009.htm"));
  // Made, shown once in the answer itself, and not cached.
  const RunResult made = site.Post("action=Create_Feed&selection=own", As("anna"));
  EXPECT_EQ(made.Out.rfind("Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n", 0), 0u);
  EXPECT_NE(made.Out.find("Anyone who has a secret address can read the diaries it shows"), std::string::npos);

  // Not an address: refused whatever it holds, and no other path reaches a feed.
  for (const std::string& path : std::vector<std::string>{"/x.ics", "/../admin/orvo.ini", "/" + group + ".ics/x", "/" + group})
    EXPECT_EQ(site.Get("", {{"PATH_INFO", path}}).Out.rfind("Status: 404 Not Found\r\n", 0), 0u) << path;
}

TEST_F(FeedAddresses, EditsKeepTheEntrysUidAndCountItsSequence) {
  const When first = DayFromToday(3, 40), second = DayFromToday(3, 48), third = DayFromToday(4, 36);
  auto post = [&](const FormPairs& pairs) { return site.Post(Query(pairs), As("anna")).Out; };
  ASSERT_EQ(post(With(AppointmentRequest("Add_Appointment", first, 4, "1,2"), "entry", "Plan%0D%0Areview")),
            Location("/diary/1/week.htm"));
  ASSERT_EQ(post(WithOld(AppointmentRequest("Edit_Appointment", second, 4, "1,2"), first, 4, 1, "1,2")),
            Location("/diary/1/week.htm"));
  ASSERT_EQ(post(WithOld(AppointmentRequest("Edit_Appointment", third, 8, "1,2"), second, 4, 2, "1,2")),
            Location("/diary/1/week.htm"));
  // The replaced version went with its participants file; the latest carries the first id.
  EXPECT_FALSE(site.Exists("diary/entry_2.first"));
  EXPECT_EQ(site.ReadFile("diary/entry_3.first"), EncodeIds({1, 2}));

  const std::string token = MakeAddress("own");
  const std::string dumped = Dumped(BodyOf(Fetch(token).Out));
  char start[40];
  std::snprintf(start, sizeof start, "%04d-%02d-%02dT09:00:00 Europe/Berlin", third.Year, third.Month, third.Day);
  EXPECT_NE(dumped.find("EVENT 1@diary.example|start=" + std::string(start)), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("|sequence=2|modified=utc|attendees=Anna Berg/INDIVIDUAL/urn;Per Alm/INDIVIDUAL/urn\n"),
            std::string::npos)
      << dumped;

  ASSERT_EQ(post(WithOld(AppointmentRequest("Delete_Appointment", third, 8, "1,2"), third, 8, 3, "1,2")),
            Location("/diary/1/week.htm"));
  EXPECT_FALSE(site.Exists("diary/entry_3.first"));
  EXPECT_FALSE(site.Exists("diary/entry_3.data"));
}

}  // namespace
