// The week page through the built program: week spans, the moving cursor of the day
// cells, today's column, and the day cells' lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "e2e/views_store.h"
#include "support/Harness.h"

using namespace views_test;

namespace {

// Compares the week page with exact expected text, using the same approach as the day page tests:
// plant entries, write a small template, request, compare. The requested date may be any day of
// the week; the page works out the Monday and fills seven numbered cells from it. Several
// placeholders share a cursor that the cells move, so their order in the template matters. The
// last test renders the site's own template and looks for fragments instead.
const std::string Script = "/diary/orvo.cgi";

// A request text as page text: its separators become "&amp;".
std::string AmpersandsEscaped(const std::string& query) {
  // Only ampersands are replaced, which is enough for the query it is used on: that one contains
  // no quotes or angle brackets.
  std::string text;
  for (const char c : query) text += c == '&' ? std::string("&amp;") : std::string(1, c);
  return text;
}

class WeekPage : public ::testing::Test {
 protected:
  AdminSite site;
  // Must stay below site, which it refers to for as long as the fixture lives.
  Store store{site};

  void SetUp() override {
    site.AddUser(7, "Berg, Anna", "anna");
    site.AddUser(12, "Alm, Per", "per");
  }

  // The view and the user are added by RequestView, so a query given here starts at the date.
  std::string Week(const std::string& query) { return RequestView(site, "Week", "week.htm", query); }
};

// Takes months from 1 to 12, while MonthName is indexed from 0.
std::string Date(int year, int month, int day) {
  return std::to_string(day) + " " + MonthName[static_cast<size_t>(month - 1)] + " " + std::to_string(year);
}

// The span names a month or year once when both ends share it: "3 - 9 March 1997", "24 February -
// 2 March 1997", but "29 December 1997 - 4 January 1998" in full.
TEST_F(WeekPage, SpansNeighbourWeeksAndDaysOfTheWeek) {
  site.WriteTemplate("weektemplate.htm",
                     "span ***DAY+MONTH+YEAR***\n"
                     "previous ***PREVIOUS_WEEK(DAY)*** ***PREVIOUS_WEEK(MONTH)*** ***PREVIOUS_WEEK(YEAR)***\n"
                     "next ***NEXT_WEEK(DAY)*** ***NEXT_WEEK(MONTH)*** ***NEXT_WEEK(YEAR)***\n"
                     "mon ***DAY1*** ***MONTH1*** ***YEAR1***\n"
                     // Two of a family on one line, the later day first: the same as in position order.
                     "tue-wed ***DAY3*** ***DAY2*** ***MONTH3*** ***MONTH2*** ***YEAR3*** ***YEAR2***\n"
                     "thu-sun ***DAY4*** ***MONTH4*** ***YEAR4***|***DAY5*** ***MONTH5***|***DAY6*** ***MONTH6***|"
                     "***DAY7*** ***MONTH7*** ***YEAR7***\n");
  // The dates place the request at different points of the week. Sunday 9 March 1997 goes back six
  // days to Monday 3 March, and Thursday 1 January 1998 goes back three, into the old year. In the
  // week of 29 February 2000 the leap day is the Tuesday cell, so DAY2 is 29 and DAY3 is 1.
  struct {
    std::string Query;
    std::vector<std::string> Expected;
  } const cases[] = {
      {"year=1997&month=March&day=9",  // a Sunday
       {"span 3 - 9 March 1997", "previous 24 February 1997", "next 10 March 1997", "mon 3 March 1997",
        "tue-wed 5 4 March March 1997 1997", "thu-sun 6 March 1997|7 March|8 March|9 March 1997"}},
      {"year=1997&month=February&day=26",
       {"span 24 February - 2 March 1997", "previous 17 February 1997", "next 3 March 1997", "mon 24 February 1997",
        "tue-wed 26 25 February February 1997 1997", "thu-sun 27 February 1997|28 February|1 March|2 March 1997"}},
      {"year=1998&month=January&day=1",  // a Thursday
       {"span 29 December 1997 - 4 January 1998", "previous 22 December 1997", "next 5 January 1998",
        "mon 29 December 1997", "tue-wed 31 30 December December 1997 1997",
        "thu-sun 1 January 1998|2 January|3 January|4 January 1998"}},
      {"year=2000&month=February&day=29",
       {"span 28 February - 5 March 2000", "previous 21 February 2000", "next 6 March 2000", "mon 28 February 2000",
        "tue-wed 1 29 March February 2000 2000", "thu-sun 2 March 2000|3 March|4 March|5 March 2000"}},
      // A Monday keeps the request's texts as the first day; the day cells are written afresh.
      {"year=1997&month=March&day=03",
       {"span 03 - 9 March 1997", "previous 24 February 1997", "next 10 March 1997", "mon 3 March 1997",
        "tue-wed 5 4 March March 1997 1997", "thu-sun 6 March 1997|7 March|8 March|9 March 1997"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Week(c.Query + "&useridlist=7&groupidlist=0"), PageLines(c.Expected)) << c.Query;
}

// ***WHOLE_MONTH*** and ***WHOLE_YEAR*** have no day of their own: they show the month and year of
// the cell rendered last. The template goes from Monday to Sunday and back to Wednesday, so the
// cursor must also be able to move backwards.
TEST_F(WeekPage, WholeMonthAndYearFollowTheCursorOfTheDayCells) {
  site.WriteTemplate("weektemplate.htm",
                     "before ***WHOLE_MONTH*** ***WHOLE_YEAR***\n"
                     "***DAY_DATA1***\n"
                     "after-monday ***WHOLE_MONTH*** ***WHOLE_YEAR***\n"
                     "***TIME_DATA7***\n"
                     "after-sunday ***WHOLE_MONTH*** ***WHOLE_YEAR***\n"
                     "***COLOUR3***\n"
                     "after-wednesday ***WHOLE_MONTH*** ***WHOLE_YEAR***\n");
  // For 30 January 1997 the week runs from 27 January to 2 February. The cursor starts on Monday 3
  // February, goes to 27 January, then to 2 February, then back to 29 January, which gives
  // February, January, February, January.
  struct {
    std::string Query;
    std::vector<std::string> Months;  // before, after Monday, after Sunday, after Wednesday
  } const cases[] = {
      // Before any day cell the cursor stands on the Monday after the week.
      {"year=1997&month=March&day=24", {"March 1997", "March 1997", "March 1997", "March 1997"}},
      {"year=1997&month=August&day=25", {"September 1997", "August 1997", "August 1997", "August 1997"}},
      {"year=1997&month=December&day=29", {"January 1998", "December 1997", "January 1998", "December 1997"}},
      {"year=1997&month=January&day=30", {"February 1997", "January 1997", "February 1997", "January 1997"}},
  };
  for (const auto& c : cases) {
    // No entries are planted, so the lines of ***DAY_DATA1*** and ***TIME_DATA7*** vanish. They
    // still move the cursor, which the month lines after them show.
    EXPECT_EQ(Week(c.Query + "&useridlist=7&groupidlist=0"),
              PageLines({"before " + c.Months[0], "after-monday " + c.Months[1], "after-sunday " + c.Months[2],
                         "#E7E7E7", "after-wednesday " + c.Months[3]}))
        << c.Query;
  }
}

TEST_F(WeekPage, TodaysColumnAndCurrentDate) {
  const TodayDate today = Today();
  site.WriteTemplate("weektemplate.htm",
                     "***COLOUR1***|***COLOUR2***|***COLOUR3***|***COLOUR4***|***COLOUR5***|***COLOUR6***|"
                     "***COLOUR7***\n"
                     "***CURRENT_DAY*** ***CURRENT_MONTH*** ***CURRENT_YEAR***\n");

  std::string colours;
  // Weekday runs from 1 for Monday to 7 for Sunday, the same numbering as the template's columns,
  // so exactly one column gets the highlight.
  for (int n = 1; n <= 7; ++n) colours += std::string(n > 1 ? "|" : "") + (n == today.Weekday ? "#FF9898" : "#E7E7E7");
  EXPECT_EQ(Week("year=Current&month=Current&day=Current"),
            PageLines({colours, today.Day + " " + today.Month + " " + today.Year}));

  // A week without today: every column plain, the first day's texts.
  EXPECT_EQ(Week("year=1997&month=March&day=9"),
            PageLines({"#E7E7E7|#E7E7E7|#E7E7E7|#E7E7E7|#E7E7E7|#E7E7E7|#E7E7E7", "3 March 1997"}));

  // Today's day and month in another year: the day number alone does not make it today.
  using namespace std::chrono;
  // Finds the month's number from its English name: the position in MonthName plus 1, so March is
  // at index 2 and gives 3.
  const year_month_day other{year{1997}, month{static_cast<unsigned>(
                                             std::find(MonthName.begin(), MonthName.end(), today.Month) -
                                             MonthName.begin() + 1)},
                             day{static_cast<unsigned>(std::stoi(today.Day))}};
  // 1997 has no 29 February, so on a leap day this part is passed over.
  if (other.ok()) {
    const sys_days date{other};
    // The ISO weekday is 1 for Monday, so subtracting it less one lands on the Monday: Tuesday 4
    // March 1997 goes back one day to the 3rd. For 1 January 1997 the Monday is 30 December 1996,
    // which is why the year below is taken from monday and not fixed at 1997.
    const year_month_day monday{date - days{(weekday{date}.iso_encoding() - 1)}};
    EXPECT_EQ(Week("year=1997&month=" + today.Month + "&day=" + today.Day),
              PageLines({"#E7E7E7|#E7E7E7|#E7E7E7|#E7E7E7|#E7E7E7|#E7E7E7|#E7E7E7",
                         Date(static_cast<int>(monday.year()), static_cast<int>(static_cast<unsigned>(monday.month())),
                              static_cast<int>(static_cast<unsigned>(monday.day())))}));
  }
}

// The requested date, Thursday 6 March, has no entries, so what appears must come from the cells'
// own dates. Slot 56 is 14:00, and slot 95, the last of a day, is 23:45.
TEST_F(WeekPage, DayCellsListTheirOwnDaysAndLinkBackToTheWeek) {
  store.Appointment(7, 1997, 3, 5, 56, 4, 90, "Review <draft>");  // Wednesday 14:00 - 15:00
  // User 12 has no copy of this appointment, so his name on the page comes from the participants
  // file.
  store.Participants(90, {7, 12});
  store.DayNote(12, 1997, 3, 7, 91, "Payday");  // Friday
  store.Participants(91, {12});
  store.TimedNote(12, 1997, 3, 9, 95, 92, "Midnight check");  // Sunday 23:45
  store.Participants(92, {12});
  // The day's name in front keeps the Monday line on the page although both its lists are empty.
  // Its trailing space stays as well.
  site.WriteTemplate("weektemplate.htm",
                     "mon ***DAY_DATA1******TIME_DATA1***\n"
                     "wed ***DAY_DATA3******TIME_DATA3***\n"
                     "fri ***DAY_DATA5******TIME_DATA5***\n"
                     "sun ***DAY_DATA7******TIME_DATA7***\n");

  const std::string view = "&viewold=Week&useridlistview=7,12&groupidlistview=0";
  // Each link carries the date of its own cell and viewold=Week, while userid stays 7 even for
  // user 12's notes.
  EXPECT_EQ(Week("year=1997&month=March&day=6&useridlist=7,12&groupidlist=0"),
            PageLines({"mon ",
                       "wed <FONT COLOR=\"RED\">14:00 - 15:00</FONT><BR><A HREF=\"" + Script +
                           "?view=Edit_Appointment&year=1997&month=March&day=5&userid=7&useridlist=7,12&groupidlist="
                           "&timeslot=56&duration=4&entryid=90" + view +
                           "\">Anna Berg / Per Alm</A>: <B>Review &lt;draft&gt;<BR></B>",
                       "fri <FONT COLOR=\"RED\">Reminders:</FONT><BR><A HREF=\"" + Script +
                           "?view=Edit_Note&year=1997&month=March&day=7&userid=7&useridlist=12&groupidlist="
                           "&timeslot=None&entryid=91" + view + "\">Per Alm</A>: Payday<BR>",
                       "sun <FONT COLOR=\"RED\">23:45</FONT><BR><A HREF=\"" + Script +
                           "?view=Edit_Note&year=1997&month=March&day=9&userid=7&useridlist=12&groupidlist="
                           "&timeslot=95&entryid=92" + view + "\">Per Alm</A>: Midnight check<BR>"}));
}

TEST_F(WeekPage, ReloadLineAndNames) {
  site.AddGroup(3, "Sales");
  const std::string sales = std::to_string(AdminSite::GroupId(3));
  site.WriteTemplate("weektemplate.htm", "***ORVO_PATH_AND_DATA***\n***NAMES***\n");
  // This is the full request text, because the reload line must equal it once its ampersands are
  // escaped.
  const std::string query = "view=Week&userid=7&year=1997&month=March&day=6&useridlist=12,7&groupidlist=" + sales;

  ASSERT_EQ(site.Get(query).Out, Location("/diary/7/week.htm"));
  EXPECT_EQ(site.ReadFile("diary/7/week.htm"),
            PageLines({"<META HTTP-EQUIV=\"Refresh\" CONTENT=\"60;URL=" + Script + "?" + AmpersandsEscaped(query) + "\">",
                       "Per Alm / Anna Berg / Sales"}));

  // With a refresh of 0 the reload line disappears while the names line stays, so the page shrinks
  // to one line.
  site.WriteFile("admin/7.ini", "[View]\nrefresh=0\n");
  EXPECT_EQ(Week("year=1997&month=March&day=6&useridlist=7&groupidlist=0"), PageLines({"Anna Berg"}));
}

TEST_F(WeekPage, SiteTemplateRendersEveryPlaceholder) {
  site.CopySiteTemplates();
  store.Appointment(7, 1997, 3, 5, 56, 4, 90, "Review draft");
  store.Participants(90, {7, 12});

  const std::string page = Week("year=1997&month=March&day=6&useridlist=7,12&groupidlist=0");

  // The planted text has no asterisks, so a match would be a placeholder left unfilled.
  EXPECT_EQ(page.find("***"), std::string::npos) << page;
  for (const std::string& expected :
       {std::string("3 - 9 March 1997"), std::string("Review draft"), std::string("Anna Berg / Per Alm"),
        std::string("view=Edit_Appointment&year=1997&month=March&day=5"), std::string("/diary/calendar.css")})
    EXPECT_NE(page.find(expected), std::string::npos) << expected;
}

}  // namespace
