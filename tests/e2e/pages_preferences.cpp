// The preferences page and saving the preferences, through the built orvo.
#include <gtest/gtest.h>

#include "Harness.h"
#include "base/IniFile.h"

namespace {

// Drives the preferences page and its save action through the program and compares whole pages and
// single keys of the user's ini file. The fixture sets up two users, a group and two small
// templates; Page fetches the page of user 1, Expected builds the text it must equal, and
// Preference reads a saved key back. A test either plants admin/1.ini itself or lets a save
// request write it, then looks at the file, the next page or both. The last test uses the site's
// own template instead, to check that its form sends what the save action reads.
const std::string PreferencesTemplate =
    "<form action=\"***ORVO_PATH***\" method=\"***METHOD***\">\r\n"
    "<input type=\"hidden\" name=\"userid\" value=\"***USER_ID***\">***USER_NAME***\r\n"
    "U ***USER_LIST***\r\n"
    "G ***GROUP_LIST***\r\n"
    "R ***REFRESH_RATE***\r\n";

// The None element has the value 0. It is selected when the list is empty or 0 and plain as soon
// as a real user or group is selected.
const std::string NoneSelected = "<OPTION SELECTED VALUE = \"0\">None";
const std::string NonePlain = "<OPTION VALUE = \"0\">None";

class PagesPreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    site.AddUser(1, "Berg, Anna", "anna");
    site.AddUser(2, "Alm, Per", "per");
    sales = site.AddGroup(1, "Sales");
    site.WriteTemplate("preferencestemplate.htm", PreferencesTemplate);
    // Saving answers with the main page.
    site.WriteTemplate("diary2.htm", "main of ***USER_ID***\r\n");
  }
  // Uses EXPECT because the ASSERT macros of GoogleTest work only in functions that return void; a
  // wrong answer is reported and the page is read all the same.
  std::string Page() {
    const RunResult r = site.Get("view=Edit_Preferences&userid=1");
    EXPECT_EQ(r.Out, Location("/diary/1/preferences.htm"));
    return site.ReadFile("diary/1/preferences.htm");
  }
  // Fits user 1 only, since the id and the name are fixed here; the lists must be passed with
  // their None element in front.
  static std::string Expected(const std::string& users, const std::string& groups, const std::string& refresh) {
    return "<form action=\"/diary/orvo.cgi\" method=\"Post\">\r\n"
           "<input type=\"hidden\" name=\"userid\" value=\"1\">Anna Berg\r\n"
           "U " + users + "\r\nG " + groups + "\r\nR " + refresh + "\r\n";
  }
  // The fallback text tells a key that was never written from one that was written empty, which
  // read as "(missing)" and "".
  std::string Preference(const std::string& key) const {
    return IniReadString(site.Admin + "1.ini", "View", key, "(missing)");
  }
  AdminSite site;
  // Requests send the id that AddGroup returned, while the expected pages spell it out as
  // -268435455, so the tests also pin the id of group 1.
  int32_t sales = 0;
};

TEST_F(PagesPreferencesTest, WithoutAFileTheUserAloneAndRefresh60) {
  EXPECT_EQ(Page(), Expected(NonePlain + "<OPTION SELECTED VALUE = \"1\">Anna Berg<OPTION VALUE = \"2\">Per Alm",
                             NoneSelected + "<OPTION VALUE = \"-268435455\">Sales", "60"));
}

// Differs from having no file at all: once the file exists, a missing users key means nobody and
// no longer the signed-in user.
TEST_F(PagesPreferencesTest, AFileWithoutUsersKeySelectsNobody) {
  site.WriteFile("admin/1.ini", "[View]\r\ngroups=" + std::to_string(sales) + "\r\nrefresh=30\r\n");
  EXPECT_EQ(Page(), Expected(NoneSelected + "<OPTION VALUE = \"1\">Anna Berg<OPTION VALUE = \"2\">Per Alm",
                             NonePlain + "<OPTION SELECTED VALUE = \"-268435455\">Sales", "30"));
}

TEST_F(PagesPreferencesTest, AFileWithAllKeys) {
  site.WriteFile("admin/1.ini", "[View]\r\nusers=1,2\r\ngroups=0\r\nrefresh=0\r\n");
  // A stored refresh of 0 is shown as 0 and does not fall back to 60.
  EXPECT_EQ(Page(), Expected(NonePlain + "<OPTION SELECTED VALUE = \"1\">Anna Berg<OPTION SELECTED VALUE = \"2\">Per Alm",
                             NoneSelected + "<OPTION VALUE = \"-268435455\">Sales", "0"));
}

TEST_F(PagesPreferencesTest, UserNameIsShownFirstNameFirstAsPageText) {
  site.AddUser(3, "Ek, <b>Bo</b>", "bo");
  site.WriteTemplate("preferencestemplate.htm", "***USER_NAME***|***METHOD***\r\n");
  // The form method comes from the user's session file. Its quote must reach the page as &quot;,
  // or it would end the method attribute and start a new one.
  site.WriteFile("diary/3/session.ini", "[Config]\r\nForm method=get\" onclick=\"x\r\n");
  ASSERT_EQ(site.Get("view=Edit_Preferences&userid=3").Out, Location("/diary/3/preferences.htm"));
  // The name is split at the comma and turned round, and its markup shows as text: "Ek, <b>Bo</b>"
  // becomes "&lt;b&gt;Bo&lt;/b&gt; Ek".
  EXPECT_EQ(site.ReadFile("diary/3/preferences.htm"), "&lt;b&gt;Bo&lt;/b&gt; Ek|get&quot; onclick=&quot;x\r\n");
}

TEST_F(PagesPreferencesTest, SaveWritesTheKeysAndGoesToTheMainPage) {
  // A multiple select sends its name once for each chosen element; the two useridlistview values
  // are stored as one list, "1,2".
  const RunResult r = site.Post("action=Edit_Preferences&userid=1&useridlistview=1&useridlistview=2&groupidlistview=" +
                                 std::to_string(sales) + "&refreshrate=45");
  EXPECT_EQ(r.Out, Location("/diary/1/diary2.htm"));
  EXPECT_EQ(Preference("users"), "1,2");
  EXPECT_EQ(Preference("groups"), std::to_string(sales));
  EXPECT_EQ(Preference("refresh"), "45");
  // The page shows what was saved.
  EXPECT_EQ(Page(), Expected(NonePlain + "<OPTION SELECTED VALUE = \"1\">Anna Berg<OPTION SELECTED VALUE = \"2\">Per Alm",
                             NonePlain + "<OPTION SELECTED VALUE = \"-268435455\">Sales", "45"));
}

TEST_F(PagesPreferencesTest, SaveAnswersWithAMainPageOfItsOwn) {
  const std::string save = "action=Edit_Preferences&userid=1&useridlistview=1&groupidlistview=0&refreshrate=60";
  const RunResult first = site.Get(save), second = site.Get(save);
  ASSERT_EQ(first.Out, Location("/diary/1/diary2.htm"));
  ASSERT_EQ(second.Out, Location("/diary/1/diary2.htm"));
  // Both answers name the same location, yet each save has a page file of its own. Reading the two
  // after the second save shows that the first is still there.
  EXPECT_NE(first.PageFile, second.PageFile);
  EXPECT_EQ(site.ReadFile(first.PageFile), "main of 1\r\n");
  EXPECT_EQ(site.ReadFile(second.PageFile), "main of 1\r\n");
}

TEST_F(PagesPreferencesTest, RefreshThatIsNoNumberKeepsTheEarlierOne) {
  site.WriteFile("admin/1.ini", "[View]\r\nusers=1\r\ngroups=0\r\nrefresh=45\r\n");
  // A rate that is no whole number does not make the request fail: the lists are saved and only
  // the refresh key is left as it was.
  for (const char* rate : {"abc", "", "1.5"}) {
    EXPECT_EQ(site.Get(std::string("action=Edit_Preferences&userid=1&useridlistview=2&groupidlistview=") +
                       std::to_string(sales) + "&refreshrate=" + rate)
                  .Out,
              Location("/diary/1/diary2.htm"))
        << rate;
    EXPECT_EQ(Preference("users"), "2") << rate;
    EXPECT_EQ(Preference("groups"), std::to_string(sales)) << rate;
    EXPECT_EQ(Preference("refresh"), "45") << rate;
  }
}

TEST_F(PagesPreferencesTest, NoNumberOnAFirstSaveWritesNoRefresh) {
  site.Get("action=Edit_Preferences&userid=1&useridlistview=1&groupidlistview=0&refreshrate=x");
  EXPECT_EQ(Preference("users"), "1");
  // With no earlier value to keep, the key stays absent instead of being written as 0 or empty,
  // and so the page shows the default of 60.
  EXPECT_EQ(Preference("refresh"), "(missing)");
  EXPECT_EQ(Page(), Expected(NonePlain + "<OPTION SELECTED VALUE = \"1\">Anna Berg<OPTION VALUE = \"2\">Per Alm",
                             NoneSelected + "<OPTION VALUE = \"-268435455\">Sales", "60"));
}

// Zero is a valid number here and must replace the 45, unlike a text that cannot be read as a
// number.
TEST_F(PagesPreferencesTest, RefreshZeroIsWritten) {
  site.WriteFile("admin/1.ini", "[View]\r\nrefresh=45\r\n");
  site.Get("action=Edit_Preferences&userid=1&useridlistview=1&groupidlistview=0&refreshrate=0");
  EXPECT_EQ(Preference("refresh"), "0");
}

TEST_F(PagesPreferencesTest, EmptyListsAreWrittenEmptyAndThenShowNobody) {
  EXPECT_EQ(site.Get("action=Edit_Preferences&userid=1&useridlistview=&groupidlistview=&refreshrate=60").Out,
            Location("/diary/1/diary2.htm"));
  EXPECT_EQ(Preference("users"), "");
  EXPECT_EQ(Preference("groups"), "");
  // A calendar view without lists takes them from the file: nobody.
  site.WriteTemplate("monthtemplate.htm", "[***USER_ID_LIST***|***GROUP_ID_LIST***]\r\n");
  // The request carries neither list, so both come from the file just saved; the empty keys must
  // not be taken for missing ones.
  ASSERT_EQ(site.Get("view=Month&month=March&year=1997&userid=1").Out, Location("/diary/1/month.htm"));
  EXPECT_EQ(site.ReadFile("diary/1/month.htm"), "[|]\r\n");
}

TEST_F(PagesPreferencesTest, LineBreakInAValueIsRefusedAndTheFileKept) {
  const std::string before = "[View]\r\nusers=1\r\ngroups=0\r\nrefresh=45\r\n";
  site.WriteFile("admin/1.ini", before);
  // The line break comes in the second key written: the first must not be written either.
  EXPECT_EQ(site.Get("action=Edit_Preferences&userid=1&useridlistview=2&groupidlistview=0%0D%0Ausers%3D9"
                     "&refreshrate=30")
                .Out,
            Location("/exception.html"));
  EXPECT_EQ(site.ReadFile("admin/1.ini"), before);
  // A lone LF is refused as well, here in the first key.
  EXPECT_EQ(site.Get("action=Edit_Preferences&userid=1&useridlistview=2%0A&groupidlistview=0&refreshrate=30").Out,
            Location("/exception.html"));
  EXPECT_EQ(site.ReadFile("admin/1.ini"), before);
}

TEST_F(PagesPreferencesTest, MissingTemplateGivesError006) {
  // SetUp has already written the template, so it is removed again to reach the error answer.
  std::remove((site.Diary + "preferencestemplate.htm").c_str());
  EXPECT_EQ(site.Get("view=Edit_Preferences&userid=1").Out, Location("/diary/error006.htm"));
  EXPECT_FALSE(site.Exists("diary/1/preferences.htm"));
}

}  // namespace

namespace {

// Stands outside the fixture because SetUp there would write its own small templates.
TEST(PagesPreferencesSiteTemplate, FormPostsTheSaveParameters) {
  AdminSite site;
  site.AddUser(1, "Berg, Anna", "anna");
  site.CopySiteTemplates();
  site.WriteFile("admin/1.ini", "[View]\r\nusers=1\r\ngroups=0\r\nrefresh=90\r\n");
  ASSERT_EQ(site.Get("view=Edit_Preferences&userid=1").Out, Location("/diary/1/preferences.htm"));
  const std::string page = site.ReadFile("diary/1/preferences.htm");
  EXPECT_EQ(page.find("***"), std::string::npos) << page;
  // The field names must stay equal to the parameters of the save action: action, userid,
  // useridlistview, groupidlistview and refreshrate.
  for (const char* part :
       {"method=\"Post\" action=\"/diary/orvo.cgi\">", "<input type=\"hidden\" name=\"action\" value=\"Edit_Preferences\">",
        "<input type=\"hidden\" name=\"userid\" value=\"1\">", "<select name=\"useridlistview\" multiple",
        "<OPTION SELECTED VALUE = \"1\">Anna Berg", "<select name=\"groupidlistview\" multiple",
        "name=\"refreshrate\" value=\"90\"", "Anna Berg, these settings"})
    EXPECT_NE(page.find(part), std::string::npos) << part;
}

}  // namespace
