// The view selection page through the built orvo.
#include <gtest/gtest.h>

#include <ctime>

#include "Harness.h"

namespace {

// Tests the page on which a user picks the users and groups a calendar view shows. The page has to
// carry the date, the two lists and the old view through, so that the form can ask for the same
// view again with other lists. The fixture's template prints each of these values, and Page
// fetches the result for user 1 so that tests can compare the whole text. The last test checks the
// hidden fields, checkboxes and cancel link of the site's own template.
const std::string SelectTemplate =
    "<form action=\"***ORVO_PATH***\" method=\"***METHOD***\" data-user=\"***USER_ID***\">\r\n"
    "***YEAR***|***MONTH***|***DAY***\r\n"
    "<select name=\"useridlist\" multiple>***USER_LIST***</select>\r\n"
    "<select name=\"groupidlist\" multiple>***GROUP_LIST***</select>\r\n"
    "***VIEW_USER_LIST***\r\n"
    "***VIEW_GROUP_LIST***\r\n"
    "[***VIEW_USER_LIST***|***VIEW_GROUP_LIST***|***OLD_VIEW***]\r\n";

class PagesSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    site.AddUser(1, "Berg, Anna", "anna");
    site.AddUser(2, "Alm, Per", "per");
    sales = site.AddGroup(1, "Sales");
    site.WriteTemplate("viewtemplate.htm", SelectTemplate);
  }
  // Always signs in as user 1, so the query holds just the date, the lists and viewold.
  std::string Page(const std::string& query) {
    const RunResult r = site.Get("view=Edit_View&userid=1&" + query);
    EXPECT_EQ(r.Out, Location("/diary/1/view.htm")) << query;
    return site.ReadFile("diary/1/view.htm");
  }
  AdminSite site;
  int32_t sales = 0;
};

// The date is carried as text: day 05 keeps its zero. User 2 and the group are selected in the
// lists, which leaves both None elements plain.
TEST_F(PagesSelectTest, CarriesTheDateListsAndViewAndMarksTheLists) {
  const std::string page = Page("year=1999&month=March&day=05&useridlist=2&groupidlist=" + std::to_string(sales) +
                                "&viewold=Week");
  EXPECT_EQ(page,
            "<form action=\"/diary/orvo.cgi\" method=\"Post\" data-user=\"1\">\r\n"
            "1999|March|05\r\n"
            "<select name=\"useridlist\" multiple><OPTION VALUE = \"0\">None<OPTION VALUE = \"1\">Anna Berg"
            "<OPTION SELECTED VALUE = \"2\">Per Alm</select>\r\n"
            "<select name=\"groupidlist\" multiple><OPTION VALUE = \"0\">None"
            "<OPTION SELECTED VALUE = \"-268435455\">Sales</select>\r\n"
            "2\r\n"
            "-268435455\r\n"
            "[2|-268435455|Week]\r\n");
}

TEST_F(PagesSelectTest, EmptyListsGiveEmptyTextsAndTheSelectedNoneElement) {
  const std::string page = Page("year=1999&month=March&day=5&useridlist=&groupidlist=&viewold=Day");
  // The template has ***VIEW_USER_LIST*** and ***VIEW_GROUP_LIST*** on lines of their own. With
  // empty lists these two lines are missing from the page, while the bracketed line stays because
  // it holds other text.
  EXPECT_EQ(page,
            "<form action=\"/diary/orvo.cgi\" method=\"Post\" data-user=\"1\">\r\n"
            "1999|March|5\r\n"
            "<select name=\"useridlist\" multiple><OPTION SELECTED VALUE = \"0\">None"
            "<OPTION VALUE = \"1\">Anna Berg<OPTION VALUE = \"2\">Per Alm</select>\r\n"
            "<select name=\"groupidlist\" multiple><OPTION SELECTED VALUE = \"0\">None"
            "<OPTION VALUE = \"-268435455\">Sales</select>\r\n"
            "[||Day]\r\n");
}

// Each part of the date is resolved by itself, so a fixed year and day can stand beside a current
// month.
TEST_F(PagesSelectTest, CurrentDateBecomesToday) {
  site.WriteTemplate("viewtemplate.htm", "***YEAR***|***MONTH***|***DAY***\r\n");
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  char expected[64];
  std::strftime(expected, sizeof expected, "%Y|%B|", &today);
  // The day is added with to_string because it comes without a leading zero, as in 5 and not 05.
  EXPECT_EQ(Page("year=Current&month=Current&day=Current&useridlist=1&groupidlist=0&viewold=Week"),
            std::string(expected) + std::to_string(today.tm_mday) + "\r\n");
  // Cuts the year off the expected text: from "2024|March|" the part after the first bar is
  // "March|", which then goes between 1999 and 12.
  EXPECT_EQ(Page("year=1999&month=Current&day=12&useridlist=1&groupidlist=0&viewold=Week"),
            "1999|" + std::string(expected).substr(std::string(expected).find('|') + 1) + "12\r\n");
}

TEST_F(PagesSelectTest, RequestTextsAreEscapedViewoldIncluded) {
  site.WriteTemplate("viewtemplate.htm", "***OLD_VIEW***|***VIEW_USER_LIST***|***VIEW_GROUP_LIST***|***DAY***\r\n");
  // The day arrives as a blank and 1 and is shown with that blank. The quote in the user list and
  // the script tag in viewold must come out as entities, since they are put into the page as the
  // request gave them.
  EXPECT_EQ(Page("year=1999&month=March&day=%201&useridlist=1,%22x&groupidlist=%3CBR%3E"
                 "&viewold=%3Cscript%3Ealert(1)%3C/script%3E"),
            "&lt;script&gt;alert(1)&lt;/script&gt;|1,&quot;x|<BR>| 1\r\n");
}

// The error answer must not leave a half-made page behind, hence the check that view.htm does not
// exist.
TEST_F(PagesSelectTest, MissingTemplateGivesError006) {
  std::remove((site.Diary + "viewtemplate.htm").c_str());
  EXPECT_EQ(site.Get("view=Edit_View&userid=1&year=1999&month=March&day=5&useridlist=1&groupidlist=0&viewold=Week").Out,
            Location("/diary/error006.htm"));
  EXPECT_FALSE(site.Exists("diary/1/view.htm"));
}

}  // namespace

namespace {

// The old view Day becomes the form's view field, so sending the form opens the view the user came
// from. Browsers send nothing for boxes that are not ticked, and the hidden fields with the value
// 0 make up for that. User 2 was in the request and is the one ticked box looked for.
TEST(PagesSelectSiteTemplate, FormAsksForTheSameViewWithTheChosenLists) {
  AdminSite site;
  site.AddUser(1, "Berg, Anna", "anna");
  site.AddUser(2, "Alm, Per", "per");
  site.AddGroup(1, "Sales");
  site.CopySiteTemplates();
  ASSERT_EQ(site.Get("view=Edit_View&userid=1&year=1999&month=March&day=5&useridlist=2&groupidlist=0&viewold=Day").Out,
            Location("/diary/1/view.htm"));
  const std::string page = site.ReadFile("diary/1/view.htm");
  EXPECT_EQ(page.find("***"), std::string::npos) << page;
  for (const char* part :
       {"<form class=\"panel choose-form\" method=\"get\" action=\"/diary/orvo.cgi\">",
        "<input type=\"hidden\" name=\"view\" value=\"Day\">", "<input type=\"hidden\" name=\"year\" value=\"1999\">",
        "<input type=\"hidden\" name=\"month\" value=\"March\">", "<input type=\"hidden\" name=\"day\" value=\"5\">",
        "<input type=\"hidden\" name=\"userid\" value=\"1\">",
        // Nobody ticked still sends each list, as "0".
        "<input type=\"hidden\" name=\"useridlist\" value=\"0\">",
        "<input type=\"hidden\" name=\"groupidlist\" value=\"0\">",
        "<label class=\"choice\"><input type=\"checkbox\" name=\"useridlist\" value=\"2\" checked> Per Alm</label>",
        "<label class=\"choice\"><input type=\"checkbox\" name=\"useridlist\" value=\"1\"> Anna Berg</label>",
        "<label class=\"choice\"><input type=\"checkbox\" name=\"groupidlist\" value=\"-268435455\"> Sales</label>",
        // Going back keeps the lists the view had.
        "view=Day&amp;year=1999&amp;month=March&amp;day=5&amp;userid=1&amp;useridlist=2&amp;groupidlist=0\">Cancel"})
    EXPECT_NE(page.find(part), std::string::npos) << part;
}

}  // namespace
