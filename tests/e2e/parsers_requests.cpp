// View and action requests through the built program: the error answers of the
// parsers, and small exact templates that show what a parser put in its record.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "support/Harness.h"

namespace {

// Sends view and action requests to the program and checks how their parameters are read. Bad
// requests must lead to the right error page and store nothing; good ones are judged by tiny
// templates that print the parsed values, or by the files they leave in the diary and admin
// folders. ExpectAnswer sends a request and compares the location it answers with.
// AppointmentAction is a common base without time and duration, to which the tests append those
// fields or in which they replace single ones.
const char* const Months[] = {"",     "January", "February",  "March",   "April",    "May",     "June",
                              "July", "August",  "September", "October", "November", "December"};

// Pages are written line by line, each line ended by CR LF.
class ParserRequests : public ::testing::Test {
 protected:
  AdminSite site;

  void SetUp() override {
    site.AddUser(1, "Berg, Anna", "anna");
    site.AddUser(2, "Alm, Per", "per");
  }

  // Goes into the failure message of ExpectAnswer; it is empty as long as no error code file has
  // been written.
  std::string ErrorCode() const {
    return site.Exists("diary/errorcode.txt") ? site.ReadFile("diary/errorcode.txt") : "";
  }

  // Does not stop the test on a mismatch, so the tables of cases run to their end and name each
  // query that failed.
  void ExpectAnswer(const std::string& query, const std::string& path) {
    const RunResult result = site.Get(query);
    EXPECT_EQ(result.Out, Location(path)) << query << "\n" << ErrorCode();
  }
};

// Some tests find and replace parts such as "monthold=March" and "useridlistview=1" in this text,
// so those parts must stay in it.
const std::string AppointmentAction =
    "action=Add_Appointment&entrytype=1&userid=1&year=2024&month=March&day=5&yearold=2024&monthold=March"
    "&dayold=5&startold=None&durationold=None&useridlist=1&groupidlist=0&useridlistold=&groupidlistold="
    "&entryidold=None&entry=Review&viewold=Day&useridlistview=1&groupidlistview=0";

TEST_F(ParserRequests, ErrorAnswers) {
  struct Case {
    const char* Query;
    const char* Answer;
  };
  // Two kinds of error are told apart: error004 for a value that is present but cannot be used,
  // such as month 3 in place of a name, day 32 or entryid x, and error005 for a parameter that is
  // left out, such as day, viewold or refreshrate.
  const Case cases[] = {
      {"view=Day&userid=1&year=2024&month=3&day=5", "/diary/error004.htm"},
      {"view=Day&userid=1&year=2024&month=March", "/diary/error005.htm"},
      {"view=Day&userid=1&year=2024&month=March&day=-1", "/diary/error004.htm"},
      {"view=Week&userid=1&year=2024&month=March&day=32", "/diary/error004.htm"},
      {"view=Week&userid=1&year=0&month=March&day=1", "/diary/error004.htm"},
      {"view=Month&userid=1&year=10000&month=March", "/diary/error004.htm"},
      {"view=Month&userid=1&month=March", "/diary/error005.htm"},
      {"view=Edit_View&userid=1&year=2024&month=March&day=5&useridlist=1&groupidlist=0", "/diary/error005.htm"},
      {"view=Add_Appointment&userid=1&year=2024&month=March&day=5&timeslot=None&duration=None&entryid=None"
       "&useridlist=1&groupidlist=0&useridlistview=1&groupidlistview=0",
       "/diary/error005.htm"},
      {"view=Edit_Note&userid=1&year=2024&month=March&day=5&timeslot=4&entryid=x&viewold=Day"
       "&useridlist=1&groupidlist=0&useridlistview=1&groupidlistview=0",
       "/diary/error004.htm"},
      {"view=Edit_Daily&userid=1&year=2024&month=March&day=5&duration=None&entryid=4&viewold=Day"
       "&useridlist=1&groupidlist=0&useridlistview=1",
       "/diary/error005.htm"},
      {"action=Edit_Preferences&userid=1&useridlistview=1&groupidlistview=0", "/diary/error005.htm"},
  };
  for (const Case& c : cases) ExpectAnswer(c.Query, c.Answer);
  // The last case is a save without refreshrate; it must be turned down before the lists it does
  // carry are written.
  EXPECT_FALSE(site.Exists("admin/1.ini"));
}

TEST_F(ParserRequests, OutOfRangeActionsStoreNothing) {
  struct Case {
    const char* Extra;
    const char* Answer;
  };
  // Times count in slots of 15 minutes, 96 to a day, so a start lies between 0 and 95, and 24:00
  // gives 24 * 4 = 96. The longest duration is 366 * 96 = 35136 slots; the second case asks for
  // 35137.
  const Case cases[] = {
      // Start 96: midnight of the next day is no slot of this one.
      {"&timehours=24&timeminutes=0&durationdays=0&durationhours=1&durationminutes=0", "/diary/error004.htm"},
      // One slot more than 366 days.
      {"&timehours=9&timeminutes=0&durationdays=366&durationhours=0&durationminutes=15", "/diary/error004.htm"},
      {"&timehours=-1&timeminutes=0&durationdays=0&durationhours=1&durationminutes=0", "/diary/error004.htm"},
      {"&timehours=9&timeminutes=0&durationdays=0&durationhours=1", "/diary/error005.htm"},
  };
  for (const Case& c : cases) ExpectAnswer(AppointmentAction + c.Extra, c.Answer);

  std::string oldCurrent = AppointmentAction + "&timehours=9&timeminutes=0&durationdays=0&durationhours=1"
                                               "&durationminutes=0";
  // Current is accepted as a month by the selection page but not as the old month of an entry. The
  // 14 is the length of "monthold=March".
  oldCurrent.replace(oldCurrent.find("monthold=March"), 14, "monthold=Current");
  ExpectAnswer(oldCurrent, "/diary/error004.htm");

  // Nothing but the tokens the forms were issued.
  for (const std::string& name : site.List("diary/1")) EXPECT_EQ(name.rfind("formtokens.", 0), 0u) << name;
  // A refused action must not use up an entry id either, so the key has not been created.
  EXPECT_EQ(site.ReadFile("orvo.ini").find("LastEntry"), std::string::npos);
}

TEST_F(ParserRequests, SelectPageShowsDateAsGiven) {
  site.WriteTemplate("viewtemplate.htm", "***YEAR***|***MONTH***|***DAY***|***OLD_VIEW***");
  // Day 31 of a 30-day month passes.
  ExpectAnswer("view=Edit_View&userid=1&year=2024&month=April&day=31&useridlist=1&groupidlist=0&viewold=Day",
               "/diary/1/view.htm");
  EXPECT_EQ(site.ReadFile("diary/1/view.htm"), "2024|April|31|Day\r\n");

  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  ExpectAnswer("view=Edit_View&userid=1&year=1999&month=Current&day=Current&useridlist=1&groupidlist=0"
               "&viewold=Week",
               "/diary/1/view.htm");
  // The field tm_mon counts from 0 while Months has a blank at index 0, hence the + 1: July is 6
  // and stands at 7. The year stays 1999 because only month and day were Current.
  EXPECT_EQ(site.ReadFile("diary/1/view.htm"),
            std::string("1999|") + Months[local.tm_mon + 1] + "|" + std::to_string(local.tm_mday) + "|Week\r\n");
}

TEST_F(ParserRequests, NoteFormLoadsGroupNoteWhenUserListEmpty) {
  const int32_t group = site.AddGroup(1, "Sales");
  // 5 March 2024 is day index 64 of the store's year.
  site.WriteFile("diary/" + std::to_string(group) + "/2024_day_64_31.note", "Quarterly figures");
  site.WriteTemplate("notetemplate.htm", "[***DIARY_ENTRY***]");
  ExpectAnswer("view=Edit_Note&userid=1&year=2024&month=March&day=5&timeslot=None&entryid=31&viewold=Day"
               "&useridlist=&groupidlist=" +
                   std::to_string(group) + "&useridlistview=1&groupidlistview=0",
               "/diary/1/note.htm");
  // The note is stored in the group's folder alone, so finding its text proves that the group list
  // was used when the user list was empty.
  EXPECT_EQ(site.ReadFile("diary/1/note.htm"), "[Quarterly figures]\r\n");
}

TEST_F(ParserRequests, PreferencesPageAndSave) {
  site.WriteTemplate("diary2.htm", "main\r\n");
  site.WriteTemplate("preferencestemplate.htm", "***REFRESH_RATE***");
  ExpectAnswer("view=Edit_Preferences&userid=1", "/diary/1/preferences.htm");
  EXPECT_EQ(site.ReadFile("diary/1/preferences.htm"), "60\r\n");

  // The file is planted after the first request, which had to show the default of 60 without one.
  // The save then has to change the users and keep the 15.
  site.WriteFile("admin/1.ini", "[View]\nusers=1\ngroups=0\nrefresh=15\n");
  // A refresh rate that is no number leaves the stored one.
  ExpectAnswer("action=Edit_Preferences&userid=1&useridlistview=2&groupidlistview=&refreshrate=soon",
               "/diary/1/diary2.htm");
  ExpectAnswer("view=Edit_Preferences&userid=1", "/diary/1/preferences.htm");
  EXPECT_EQ(site.ReadFile("diary/1/preferences.htm"), "15\r\n");
  const std::string saved = site.ReadFile("admin/1.ini");
  EXPECT_NE(saved.find("users=2"), std::string::npos) << saved;
  EXPECT_NE(saved.find("refresh=15"), std::string::npos) << saved;
}

TEST_F(ParserRequests, DailyActionTakesTheNextIdAndReturnsToView) {
  site.CopySiteTemplates();
  // Sets the last id used to 41, so the new entry must get 42 and the counter must be stored as
  // 42.
  site.SetIni("ids", "LastEntry", "41");
  ExpectAnswer("action=Add_Daily&entrytype=4&userid=1&year=2024&month=March&day=5&yearold=2024&monthold=March"
               "&dayold=5&duration=2&durationold=None&useridlist=1&groupidlist=0&useridlistold=&groupidlistold="
               "&entryidold=None&entry=x&viewold=Week&useridlistview=1&groupidlistview=0",
               "/diary/1/week.htm");
  EXPECT_NE(site.ReadFile("orvo.ini").find("LastEntry=42"), std::string::npos);
  // The file name holds the year, the day index 64 of 5 March, the duration of 2 days and the new
  // id 42.
  EXPECT_TRUE(site.Exists("diary/1/2024_span_64_2_42.away"));
}

TEST_F(ParserRequests, ReturnDayViewShowsViewListsAtNewDate) {
  site.CopySiteTemplates();
  // Written after the site templates are copied, so that this short template is the one the day
  // page is made from.
  site.WriteTemplate("daytemplate.htm", "***DAY*** ***MONTH*** ***YEAR***|***USER_ID_LIST***|***GROUP_ID_LIST***");
  std::string query = AppointmentAction +
                      "&timehours=9&timeminutes=0&durationdays=0&durationhours=1&durationminutes=0";
  // Makes the list of the view differ from that of the entry, which stays 1. The page must show 2,
  // the list of the view.
  query.replace(query.find("useridlistview=1"), 16, "useridlistview=2");
  query.replace(query.find("&day=5"), 6, "&day=07");
  ExpectAnswer(query, "/diary/1/day.htm");
  // The page opens at the new day 07, with its zero kept, and not at the old day 5.
  EXPECT_EQ(site.ReadFile("diary/1/day.htm"), "07 March 2024|2|0\r\n");
}

}  // namespace
