// The day and week pages that an entry action ends on: they show the return view the
// action built (the viewed diaries at the entry's date) and reload that view, not the action.
#include <gtest/gtest.h>

#include <string>

#include "e2e/views_store.h"
#include "support/Harness.h"

using namespace views_test;

namespace {

// Adds an appointment through a form post and checks the calendar page that the action itself
// writes. The fixture's templates put the reload line, the names and one list of timed entries on
// separate lines, so each part can be compared exactly. Both tests send the same post and differ
// in the view to return to, which decides the page written and the date its reload line asks for.
const std::string Script = "/diary/orvo.cgi";

class ReturnView : public ::testing::Test {
 protected:
  AdminSite site;

  void SetUp() override {
    site.AddUser(7, "Berg, Anna", "anna");
    site.AddUser(12, "Alm, Per", "per");
    site.WriteTemplate("daytemplate.htm", "***ORVO_PATH_AND_DATA***\n***NAMES***\n***TIME_DATA***\n");
    // The week template shows the second day cell, Tuesday, because the appointment falls on
    // Tuesday 4 March.
    site.WriteTemplate("weektemplate.htm", "***ORVO_PATH_AND_DATA***\n***NAMES***\n***TIME_DATA2***\n");
  }

  // User 12 adds an appointment on Tuesday 4 March 1997 from 10:00 for an hour while viewing 12 and 7.
  RunResult AddAppointment(const std::string& viewOld) {
    // useridlist names who takes part (12 alone), and useridlistview names the diaries being
    // viewed (12 and 7). The page must take its names line and reload lists from the second pair.
    return site.Post(
        "action=Add_Appointment&entrytype=1&userid=12&year=1997&month=March&day=4&yearold=1997&monthold=March"
        "&dayold=4&timehours=10&timeminutes=0&durationdays=0&durationhours=1&durationminutes=0&startold=None"
        "&durationold=None&useridlist=12&groupidlist=0&useridlistold=0&groupidlistold=0&entryidold=None"
        "&entry=Planning&viewold=" + viewOld + "&useridlistview=12,7&groupidlistview=0");
  }

  // Goes into the assertion messages, so a wrong page is reported together with the program's own
  // error text.
  std::string Failure() const {
    return site.Exists("diary/errorcode.txt") ? site.ReadFile("diary/errorcode.txt") : "";
  }
};

TEST_F(ReturnView, DayPageAfterAnActionReloadsTheDayOfTheEntry) {
  ASSERT_EQ(AddAppointment("Day").Out, Location("/diary/12/day.htm")) << Failure();

  // The reload address is a Day view with none of the action's fields, so a refresh cannot add the
  // appointment again. The entry has id 1, the first in a new store, and one hour gives
  // duration=4.
  EXPECT_EQ(site.ReadFile("diary/12/day.htm"),
            PageLines({"<META HTTP-EQUIV=\"Refresh\" CONTENT=\"60;URL=" + Script +
                           "?day=4&amp;month=March&amp;year=1997&amp;view=Day&amp;userid=12&amp;useridlist=12,7&amp;"
                           "groupidlist=0\">",
                       "Per Alm / Anna Berg",
                       "<FONT COLOR=\"RED\">10:00 - 11:00</FONT><BR><A HREF=\"" + Script +
                           "?view=Edit_Appointment&year=1997&month=March&day=4&userid=12&useridlist=12&groupidlist="
                           "&timeslot=40&duration=4&entryid=1&viewold=Day&useridlistview=12,7&groupidlistview=0\">"
                           "Per Alm</A>: <B>Planning<BR></B>"}));
}

TEST_F(ReturnView, WeekPageAfterAnActionReloadsTheWeekOfTheEntry) {
  ASSERT_EQ(AddAppointment("Week").Out, Location("/diary/12/week.htm")) << Failure();

  // The reload asks for day 3, the Monday of the week, while the entry and its edit link keep day
  // 4.
  EXPECT_EQ(site.ReadFile("diary/12/week.htm"),
            PageLines({"<META HTTP-EQUIV=\"Refresh\" CONTENT=\"60;URL=" + Script +
                           "?day=3&amp;month=March&amp;year=1997&amp;view=Week&amp;userid=12&amp;useridlist=12,7&amp;"
                           "groupidlist=0\">",
                       "Per Alm / Anna Berg",
                       "<FONT COLOR=\"RED\">10:00 - 11:00</FONT><BR><A HREF=\"" + Script +
                           "?view=Edit_Appointment&year=1997&month=March&day=4&userid=12&useridlist=12&groupidlist="
                           "&timeslot=40&duration=4&entryid=1&viewold=Week&useridlistview=12,7&groupidlistview=0\">"
                           "Per Alm</A>: <B>Planning<BR></B>"}));
}

}  // namespace
