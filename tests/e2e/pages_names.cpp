// One shown form of a person's name on every page: first names first, whatever the
// page, the list or the checkbox; groups as they are stored.
#include <gtest/gtest.h>

#include <string>

#include "e2e/views_store.h"
#include "support/Harness.h"

using namespace views_test;

namespace {

// Checks that names stored as last name, comma, first name come out first name first on the pages
// the program writes, while a group name that holds a comma stays as stored. SetUp fills the site
// with two users, one group and an appointment that has both users and the group as participants.
// Each test puts its templates in place before it asks for a page through Page, looks for the
// wanted names and then calls ExpectNoStoredForm.
class ShownNames : public ::testing::Test {
 protected:
  AdminSite site;
  Store store{site};
  std::string north;

  void SetUp() override {
    site.AddUser(7, "Berg, Anna", "anna");
    site.AddUser(12, "Alm,Per", "per");  // stored without the blank after the comma
    north = std::to_string(site.AddGroup(3, "Sales, North"));
    store.Appointment(7, 1997, 3, 5, 36, 4, 90, "Team meeting");
    store.Participants(90, {7, 12, AdminSite::GroupId(3)});
  }

  // A page that was not written gives an empty text, which ExpectNoStoredForm would pass, so the
  // tests also look for a wanted name.
  std::string Page(const std::string& query, const std::string& page) {
    const RunResult r = site.Get("userid=7&" + query);
    EXPECT_EQ(r.Out, Location("/diary/7/" + page)) << query;
    return site.Exists("diary/7/" + page) ? site.ReadFile("diary/7/" + page) : "";
  }

  static void ExpectNoStoredForm(const std::string& page) {
    EXPECT_EQ(page.find("Berg, Anna"), std::string::npos) << page;
    EXPECT_EQ(page.find("Alm,Per"), std::string::npos) << page;
  }
};

TEST_F(ShownNames, DayPageSignedInNamesLineEntriesAndListsAgree) {
  site.WriteTemplate("daytemplate.htm",
                     "signed in: ***USER_NAME***\n"
                     "shown: ***NAMES***\n"
                     "***TIME_DATA***\n"
                     "***USER_LIST***\n"
                     "***GROUP_LIST***\n");
  const std::string page = Page("view=Day&year=1997&month=March&day=5&useridlist=7,12&groupidlist=" + north, "day.htm");
  // The line ends belong to the check: with CR LF straight after Per Alm, no further name can
  // follow in the user list.
  const std::string lines[] = {
      "signed in: Anna Berg\r\n",
      "shown: Anna Berg / Per Alm / Sales, North\r\n",
      "\">Anna Berg / Per Alm / Sales, North</A>: <B>Team meeting<BR></B>\r\n",
      "<OPTION SELECTED VALUE = \"7\">Anna Berg<OPTION SELECTED VALUE = \"12\">Per Alm\r\n",
      "<OPTION SELECTED VALUE = \"" + north + "\">Sales, North\r\n",
  };
  for (const std::string& line : lines) EXPECT_NE(page.find(line), std::string::npos) << line << "\n" << page;
  ExpectNoStoredForm(page);
}

TEST_F(ShownNames, SelectionPageCheckboxesOfTheSiteTemplate) {
  site.CopySiteTemplates();
  const std::string page =
      Page("view=Edit_View&year=1997&month=March&day=5&useridlist=7&groupidlist=0&viewold=Week", "view.htm");
  // The request chooses user 7 and group 0, so Per Alm and the group must come without the checked
  // mark.
  for (const std::string& label :
       {std::string("name=\"useridlist\" value=\"7\" checked> Anna Berg</label>"),
        std::string("name=\"useridlist\" value=\"12\"> Per Alm</label>"),
        "name=\"groupidlist\" value=\"" + north + "\"> Sales, North</label>"})
    EXPECT_NE(page.find(label), std::string::npos) << label << "\n" << page;
  ExpectNoStoredForm(page);
}

TEST_F(ShownNames, DayAndMonthPagesOfTheSiteTemplatesNameTheUserAlike) {
  site.CopySiteTemplates();
  // The first element spells out its pair type because the loop deduces the element type from it;
  // the bare braces after it could not supply one.
  for (const auto& [query, file] :
       {std::pair<std::string, std::string>{"view=Day&year=1997&month=March&day=5&useridlist=7,12&groupidlist=0",
                                            "day.htm"},
        {"view=Week&year=1997&month=March&day=5&useridlist=7,12&groupidlist=0", "week.htm"},
        {"view=Month&year=1997&month=March&useridlist=7,12&groupidlist=0", "month.htm"},
        {"view=Edit_Preferences", "preferences.htm"}}) {
    const std::string page = Page(query, file);
    EXPECT_NE(page.find("Anna Berg"), std::string::npos) << file;
    ExpectNoStoredForm(page);
  }
}

}  // namespace
