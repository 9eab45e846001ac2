// The day page through the built program: small exact templates over a store of real files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/views_store.h"
#include "support/Harness.h"

using namespace views_test;

namespace {

// Compares the day page, line by line, with expected text after running the program on a small
// store. The fixture makes a site with two users and one group; a test then plants entries through
// Store, writes a template with the placeholders it is about, requests the page and checks it
// against PageLines. Store writes into the same site the program reads, so entries, templates and
// preferences must be in place before the request. Two tests work differently: one uses the site's
// own templates and looks for fragments, the other writes no template and expects an error page.
const std::string Script = "/diary/orvo.cgi";
// Group ids are negative, so a user and a group can stand side by side in one list of owners or
// participants without being confused.
const int32_t Sales = AdminSite::GroupId(3);  // -268435453
const std::string SalesText = std::to_string(Sales);

class DayPage : public ::testing::Test {
 protected:
  AdminSite site;
  // Store keeps a reference to site, so site must stay declared above it: members are built in the
  // order of their declaration.
  Store store{site};

  // Names are stored with the family name first and shown the other way round, so "Berg, Anna"
  // appears on the page as "Anna Berg".
  void SetUp() override {
    site.AddUser(7, "Berg, Anna", "anna");
    site.AddUser(12, "Alm, Per", "per");
    site.AddGroup(3, "Sales");
  }

  // Requests the day page as user 7 and answers the page written.
  std::string Day(const std::string& query) { return RequestView(site, "Day", "day.htm", query); }
};

std::string EditLink(const std::string& tail) { return "<A HREF=\"" + Script + "?" + tail + "\">"; }

// Both owners hold a copy under the same entry id 41, and the page must merge the copies into one.
// Slot 40 is 40 x 15 = 600 minutes, or 10:00, and 6 slots add 90 minutes, which gives 11:30. In
// the entry's text the <BR> survives as a line break while other markup and quotes are escaped.
TEST_F(DayPage, AppointmentSharedByUserAndGroupIsListedOnceWithAllItsParticipants) {
  // One appointment from 10:00 to 11:30, held by user 7 and the group Sales.
  for (int32_t owner : {7, Sales})
    store.Appointment(owner, 1998, 3, 2, 40, 6, 41, "Budget <i>review</i><BR>bring \"figures\"");
  store.Participants(41, {7, Sales});
  site.WriteTemplate("daytemplate.htm", "***TIME_DATA***\n");

  const std::string page = Day("year=1998&month=March&day=2&useridlist=7&groupidlist=" + SalesText);

  // The link carries two pairs of lists: useridlist and groupidlist name the entry's participants,
  // while useridlistview and groupidlistview repeat the diaries being viewed. Here they happen to
  // be equal; the next test tells them apart.
  EXPECT_EQ(page, PageLines({"<FONT COLOR=\"RED\">10:00 - 11:30</FONT><BR>" +
                             EditLink("view=Edit_Appointment&year=1998&month=March&day=2&userid=7&useridlist=7"
                                      "&groupidlist=" + SalesText +
                                      "&timeslot=40&duration=6&entryid=41&viewold=Day&useridlistview=7"
                                      "&groupidlistview=" + SalesText) +
                             "Anna Berg / Sales</A>: <B>Budget &lt;i&gt;review&lt;/i&gt;<BR>bring "
                             "&quot;figures&quot;<BR></B>"}));
}

// Per Alm's entry comes before Anna Berg's at 10:00 because "Alm, Per" sorts before "Berg, Anna".
// The shown names, the entry ids (50 and 41) and the order of the request (7,12) would each give
// the opposite order.
TEST_F(DayPage, EntriesOfOneQuarterHourAreSortedByStoredNamesAndSeparated) {
  // At 10:00 user 7's appointment (shared with Sales) and user 12's; at 09:15 a timed note.
  for (int32_t owner : {7, Sales}) store.Appointment(owner, 1998, 3, 2, 40, 6, 41, "Budget");
  store.Participants(41, {7, Sales});
  store.Appointment(12, 1998, 3, 2, 40, 2, 50, "Dentist");
  store.Participants(50, {12});
  // The placeholder inside the note must reach the page unchanged: text from an entry is not
  // searched for placeholders again.
  store.TimedNote(12, 1998, 3, 2, 37, 60, "Call ***USER_ID***");
  store.Participants(60, {12});
  site.WriteTemplate("daytemplate.htm", "***TIME_DATA***\n");

  const std::string page = Day("year=1998&month=March&day=2&useridlist=7,12&groupidlist=" + SalesText);

  const std::string view = "&viewold=Day&useridlistview=7,12&groupidlistview=" + SalesText;
  // <P> stands between entries but not before the first. A note shows just its start and has no
  // <B>, whereas an appointment shows a span. The links keep userid=7, the user who asked, even
  // where the entry belongs to user 12.
  EXPECT_EQ(page,
            PageLines({"<FONT COLOR=\"RED\">09:15</FONT><BR>" +
                       EditLink("view=Edit_Note&year=1998&month=March&day=2&userid=7&useridlist=12&groupidlist="
                                "&timeslot=37&entryid=60" + view) +
                       "Per Alm</A>: Call ***USER_ID***<BR>"
                       "<P><FONT COLOR=\"RED\">10:00 - 10:30</FONT><BR>" +
                       EditLink("view=Edit_Appointment&year=1998&month=March&day=2&userid=7&useridlist=12"
                                "&groupidlist=&timeslot=40&duration=2&entryid=50" + view) +
                       "Per Alm</A>: <B>Dentist<BR></B>"
                       "<P><FONT COLOR=\"RED\">10:00 - 11:30</FONT><BR>" +
                       EditLink("view=Edit_Appointment&year=1998&month=March&day=2&userid=7&useridlist=7"
                                "&groupidlist=" + SalesText + "&timeslot=40&duration=6&entryid=41" + view) +
                       "Anna Berg / Sales</A>: <B>Budget<BR></B>"}));
}

// The start is slot 365 x 96 + 92 = 35132 of the 1997 file. Four slots fill that file up to 35135,
// and the other four are slots 0 to 3 of 1998. The text file exists just under the 1997 start, so
// the page for 1 January has to trace the run back across the year's end to find it.
TEST_F(DayPage, RunPastMidnightShowsItsPartOnEachDayAndLinksToItsStart) {
  // 31 December 1997 from 23:00 for two hours: the run goes on in the next year's file.
  store.Appointment(7, 1997, 12, 31, 92, 8, 70, "Late shift");
  store.Participants(70, {7});
  site.WriteTemplate("daytemplate.htm", "***TIME_DATA***\n");
  // Both days must give this same link, with the true start and the full length of 8 slots, so
  // that editing from the second day opens the whole appointment.
  const std::string link =
      EditLink("view=Edit_Appointment&year=1997&month=December&day=31&userid=7&useridlist=7&groupidlist="
               "&timeslot=92&duration=8&entryid=70&viewold=Day&useridlistview=7&groupidlistview=0");

  // The part that reaches midnight ends at 24:00, not 00:00.
  EXPECT_EQ(Day("year=1997&month=December&day=31&useridlist=7&groupidlist=0"),
            PageLines({"<FONT COLOR=\"RED\">23:00 - 24:00</FONT><BR>" + link + "Anna Berg</A>: <B>Late shift<BR></B>"}));
  EXPECT_EQ(Day("year=1998&month=January&day=1&useridlist=7&groupidlist=0"),
            PageLines({"<FONT COLOR=\"RED\">00:00 - 01:00</FONT><BR>" + link + "Anna Berg</A>: <B>Late shift<BR></B>"}));
}

// No participants file is written for entry 44, so the names and both participant lists in the
// link stay empty, yet the entry is still listed. It also covers the smallest values: slot 0 and a
// length of one quarter hour.
TEST_F(DayPage, EntryWithoutParticipantsFileIsListedWithoutNames) {
  store.Appointment(7, 1998, 3, 2, 0, 1, 44, "Early");
  site.WriteTemplate("daytemplate.htm", "***TIME_DATA***\n");

  EXPECT_EQ(Day("year=1998&month=March&day=2&useridlist=7&groupidlist=0"),
            PageLines({"<FONT COLOR=\"RED\">00:00 - 00:15</FONT><BR>" +
                       EditLink("view=Edit_Appointment&year=1998&month=March&day=2&userid=7&useridlist=&groupidlist="
                                "&timeslot=0&duration=1&entryid=44&viewold=Day&useridlistview=7&groupidlistview=0") +
                       "</A>: <B>Early<BR></B>"}));
}

// A line whose placeholder renders to nothing is left out of the page, and so is the template's
// own blank line. Of the five template lines just the two list tags remain.
TEST_F(DayPage, EmptyDayDropsTheLinesOfItsLists) {
  site.WriteTemplate("daytemplate.htm", "<ul>\n***DAY_DATA***\n***TIME_DATA***\n\n</ul>\n");

  EXPECT_EQ(Day("year=1998&month=March&day=2&useridlist=7,12&groupidlist=" + SalesText),
            PageLines({"<ul>", "</ul>"}));
}

// Day notes have no time, so the link says timeslot=None and the heading is a fixed word. The
// store plants no year file here: the note must be found through its text file alone, and its two
// copies merged through the shared id 80.
TEST_F(DayPage, DayNotesAreShownAsRemindersOnce) {
  for (int32_t owner : {7, Sales}) store.DayNote(owner, 1997, 3, 4, 80, "Bring <cake>");
  store.Participants(80, {7, Sales});
  site.WriteTemplate("daytemplate.htm", "***DAY_DATA***\n");

  EXPECT_EQ(Day("year=1997&month=March&day=4&useridlist=7&groupidlist=" + SalesText),
            PageLines({"<FONT COLOR=\"RED\">Reminders:</FONT><BR>" +
                       EditLink("view=Edit_Note&year=1997&month=March&day=4&userid=7&useridlist=7&groupidlist=" +
                                SalesText + "&timeslot=None&entryid=80&viewold=Day&useridlistview=7"
                                "&groupidlistview=" + SalesText) +
                       "Anna Berg / Sales</A>: Bring &lt;cake&gt;<BR>"}));
}

TEST_F(DayPage, DatesAndNeighbourDays) {
  site.WriteTemplate("daytemplate.htm",
                     "***FULL_DATE***|***PREVIOUS_DAY(DAY)*** ***PREVIOUS_DAY(MONTH)*** ***PREVIOUS_DAY(YEAR)***|"
                     "***NEXT_DAY(DAY)*** ***NEXT_DAY(MONTH)*** ***NEXT_DAY(YEAR)***|***DAY*** ***MONTH*** ***YEAR***\n");
  // The neighbours cross a month's end in a leap year (29 February 2000) and in a common year (28
  // February 1999), and a year's end (1 January 1998).
  struct {
    std::string Query, Expected;
  } const cases[] = {
      {"year=1997&month=March&day=4", "Tuesday 4 March 1997|3 March 1997|5 March 1997|4 March 1997"},
      {"year=2000&month=March&day=1", "Wednesday 1 March 2000|29 February 2000|2 March 2000|1 March 2000"},
      {"year=1999&month=March&day=1", "Monday 1 March 1999|28 February 1999|2 March 1999|1 March 1999"},
      {"year=1997&month=December&day=31", "Wednesday 31 December 1997|30 December 1997|1 January 1998|31 December 1997"},
      // The shown date keeps the request's texts; the neighbours are written afresh.
      {"year=1997&month=March&day=04", "Tuesday 04 March 1997|3 March 1997|5 March 1997|04 March 1997"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Day(c.Query + "&useridlist=7&groupidlist=0"), PageLines({c.Expected})) << c.Query;
}

// Items that are not a number or are 0 are passed over, so "12,x,0,7" still reaches user 7. An
// empty item ends the walk of its own list: "12,,7" loses user 7, but the group list is walked
// separately and still gives Sales.
TEST_F(DayPage, NamesListUsersThenGroupsSkippingWhatNamesNobody) {
  site.AddUser(9, "O<Brien>, \"Pat\"", "pat");
  site.WriteTemplate("daytemplate.htm", "***NAMES***\n");
  struct {
    std::string Users, Groups, Expected;
  } const cases[] = {
      {"12,7", SalesText, "Per Alm / Anna Berg / Sales"},
      {"12,x,0,7", "0", "Per Alm / Anna Berg"},
      {"12,,7", SalesText, "Per Alm / Sales"},  // a walk stops at the first empty item
      {"", SalesText, "Sales"},
      {"9", "0", "&quot;Pat&quot; O&lt;Brien&gt;"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Day("year=1997&month=March&day=4&useridlist=" + c.Users + "&groupidlist=" + c.Groups),
              PageLines({c.Expected}))
        << c.Users << " / " << c.Groups;
}

// The word Current and today's date written out must give the same highlight colour. The
// comparison is of texts, so a leading zero in the day is enough to lose it.
TEST_F(DayPage, TodayStandsOut) {
  const TodayDate today = Today();
  site.WriteTemplate("daytemplate.htm", "***COLOUR***\n");
  EXPECT_EQ(Day("year=Current&month=Current&day=Current"), PageLines({"#FF9898"}));
  EXPECT_EQ(Day("year=" + today.Year + "&month=" + today.Month + "&day=" + today.Day), PageLines({"#FF9898"}));
  // Today written in another form does not count as today.
  EXPECT_EQ(Day("year=" + today.Year + "&month=" + today.Month + "&day=0" + today.Day), PageLines({"#E7E7E7"}));
  EXPECT_EQ(Day("year=1997&month=March&day=4"), PageLines({"#E7E7E7"}));
}

TEST_F(DayPage, ReloadLineRepeatsTheRequestAsPageText) {
  site.WriteTemplate("daytemplate.htm", "<head>\n***ORVO_PATH_AND_DATA***\n</head>\n");
  // The request is sent whole through site.Get, since the reload line has to repeat it from its
  // first field. The field x, which means nothing to the page, is repeated too, with its quote and
  // angle brackets escaped so that they cannot end the CONTENT attribute.
  const std::string query = "view=Day&userid=7&year=1997&month=March&day=4&useridlist=7&groupidlist=0&x=\"><b>";

  const RunResult result = site.Get(query);

  // This stops the test if the request ended elsewhere, before the page is read.
  ASSERT_EQ(result.Out, Location("/diary/7/day.htm"));
  EXPECT_EQ(site.ReadFile("diary/7/day.htm"),
            PageLines({"<head>",
                       "<META HTTP-EQUIV=\"Refresh\" CONTENT=\"60;URL=" + Script +
                           "?view=Day&amp;userid=7&amp;year=1997&amp;month=March&amp;day=4&amp;useridlist=7&amp;"
                           "groupidlist=0&amp;x=&quot;&gt;&lt;b&gt;\">",
                       "</head>"}));
}

// Without a preferences file the interval is 60, as in the test above. The value from the user's
// file replaces it, and 0 leaves the placeholder empty, which drops its whole line.
TEST_F(DayPage, RefreshFromPreferencesAndZeroDropsTheReloadLine) {
  site.WriteTemplate("daytemplate.htm", "<head>\n***ORVO_PATH_AND_DATA***\n</head>\n");
  site.WriteFile("admin/7.ini", "[View]\nrefresh=300\n");
  EXPECT_EQ(Day("year=1997&month=March&day=4"),
            PageLines({"<head>",
                       "<META HTTP-EQUIV=\"Refresh\" CONTENT=\"300;URL=" + Script +
                           "?view=Day&amp;userid=7&amp;year=1997&amp;month=March&amp;day=4\">",
                       "</head>"}));
  site.WriteFile("admin/7.ini", "[View]\nrefresh=0\n");
  EXPECT_EQ(Day("year=1997&month=March&day=4"), PageLines({"<head>", "</head>"}));
}

TEST_F(DayPage, RequestValuesAreEscapedAndPlaceholderOrderHolds) {
  site.WriteTemplate("daytemplate.htm",
                     "<a href=\"***ORVO_PATH***?u=***USER_ID***&amp;l=***USER_ID_LIST***&amp;g=***GROUP_ID_LIST***\">\n"
                     "***USER_NAME*** ***METHOD*** ***UNKNOWN*** ***DAY***\n");

  // Values are decoded from the request first and escaped on output: %22 becomes a quote and then
  // &quot;. An unknown placeholder stays as written, and ***METHOD*** gives Post although this
  // request is a Get.
  EXPECT_EQ(Day("year=1997&month=March&day=4&useridlist=7,%22x&groupidlist=%3Cg%3E"),
            PageLines({"<a href=\"" + Script + "?u=7&amp;l=7,&quot;x&amp;g=&lt;g&gt;\">",
                       "Anna Berg Post ***UNKNOWN*** 4"}));
}

// No template is written, so the request must end on the error page and leave no day page behind.
// It calls site.Get because RequestView would fail on any answer but the day page.
TEST_F(DayPage, MissingTemplateAnswersError006) {
  EXPECT_EQ(site.Get("view=Day&userid=7&year=1997&month=March&day=4").Out, Location("/diary/error006.htm"));
  EXPECT_FALSE(site.Exists("diary/7/day.htm"));
}

TEST_F(DayPage, SiteTemplateRendersEveryPlaceholder) {
  site.CopySiteTemplates();
  for (int32_t owner : {7, Sales}) store.Appointment(owner, 1998, 3, 2, 40, 6, 41, "Budget review");
  store.Participants(41, {7, Sales});
  store.DayNote(12, 1998, 3, 2, 81, "Office closes early");
  store.Participants(81, {12});

  // The names line follows the request's order: 7,12 gives Anna Berg first, although her stored
  // name sorts after Per Alm's.
  const std::string page = Day("year=1998&month=March&day=2&useridlist=7,12&groupidlist=" + SalesText);

  // No planted text contains three asterisks, so any that are found belong to a placeholder the
  // program did not fill.
  EXPECT_EQ(page.find("***"), std::string::npos) << page;
  for (const std::string& expected :
       {std::string("Monday 2 March 1998"), std::string("Budget review"), std::string("Office closes early"),
        std::string("Anna Berg / Per Alm / Sales"), std::string("view=Edit_Appointment&year=1998"),
        std::string("userid=7"), std::string("/diary/calendar.css"), std::string("HTTP-EQUIV=\"Refresh\"")})
    EXPECT_NE(page.find(expected), std::string::npos) << expected;
}

}  // namespace
