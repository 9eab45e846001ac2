// The conflict and delete query pages, rendered in-process against a temporary site.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "orvo/pages/ConflictPage.h"
#include "orvo/pages/DeleteQueryPage.h"
#include "orvo/store/SiteConfig.h"
#include "support/Harness.h"

namespace {

// A date as the request wrote it.
SentDate RequestDate(const std::string& year, const std::string& month, const std::string& day) {
  // MonthNumber is dereferenced without a check, so callers must pass a month name that it knows.
  // RequestDate("2024", "March", "5") gives the date 2024, 3, 5 and keeps "2024" and "5" as the
  // texts of the request.
  return {{std::atoi(year.c_str()), *MonthNumber(month), std::atoi(day.c_str())}, year, day};
}

// Each test gets its own site with the same users and groups. The tests call the page writers
// directly, then read back with Page() what was written under viewer 1's folder.
class FormsPages : public ::testing::Test {
 protected:
  AdminSite site;
  SiteConfig config;
  FileCache files;
  // The id is held as text and as number. The expected pages show these values again: userid=1 in
  // the links, and "Post" where a template has the METHOD mark.
  const Viewer viewer{"1", 1, "Ek, Ola", "Post"};
  // Both group ids are set in SetUp from what AddGroup returns. Sales comes out as -268435455 in
  // the expected texts, so groups and users can be told apart by sign.
  int32_t sales = 0;
  int32_t support = 0;

  void SetUp() override {
    site.AddUser(1, "Ek, Ola", "ola");
    site.AddUser(2, "Lund, Per", "per");
    site.AddUser(3, "Berg, Anna", "anna");
    site.AddUser(4, "<i>Evil, Eve", "eve");
    site.AddUser(5, "Holm, Bo", "bo");
    site.AddUser(7, "Dahl, Carl", "carl");
    sales = site.AddGroup(1, "Sales");
    support = site.AddGroup(2, "Support");
    // Read last, once the users and groups are on the site. Nothing in the fixture reads it again,
    // so a test that changes the site later still holds this copy.
    config = ReadSiteConfig(site.Ini);
  }

  // The page of that name written last (keys sort in time order).
  std::string Page(const std::string& name) {
    // The last match wins, which is right only while List returns the names in ascending order. If
    // no page of that name exists, newest stays empty and ReadFile is asked for the folder itself.
    std::string newest;
    for (const std::string& file : site.List("diary/1/p"))
      if (file.ends_with("-" + name)) newest = file;
    return site.ReadFile("diary/1/p/" + newest);
  }
  // A page address without its key.
  static std::string Shown(const Answer& answer) {
    // Turns "/diary/1/p/", 24 hex digits and "-conflict.htm" into "/diary/1/conflict.htm". The key
    // differs from page to page and cannot be compared; an address without one comes back
    // unchanged.
    return std::regex_replace(answer.Path, std::regex("/p/[0-9a-f]{24}-"), "/");
  }
};

// ---- conflict page ----

CheckEntry Clash(int32_t id, const Date& date, int32_t slot) {
  // The slot counts quarter hours from midnight: 37 is 555 minutes, shown as 09:15, 40 is 10:00
  // and 0 is 00:00. The 4 has no effect on the expected texts.
  CheckEntry entry;
  entry.Id = id;
  entry.Free = false;
  entry.Clash = ExtendedAppointment{date, slot, 4};
  return entry;
}

// Sets only the id and relies on the defaults of CheckEntry to mean "no clash". If the default of
// Free changed, the tests that expect such entries to be skipped would fail.
CheckEntry FreeEntry(int32_t id) {
  CheckEntry entry;
  entry.Id = id;
  return entry;
}

// Any verb but Add gives an edit. The group list is the written-out id of Sales, and the "0" in
// the group view list stands for no group.
AppointmentChange AppointmentAction(EntryVerb verb) {
  AppointmentChange action;
  action.Kind = verb == EntryVerb::Add ? RequestKind::AddAppointment : RequestKind::EditAppointment;
  action.Date = RequestDate("2024", "March", "5");
  action.UserIdList = IdList("1,3");
  action.GroupIdList = IdList("-268435455");
  action.UserIdListView = IdList("1");
  action.GroupIdListView = IdList("0");
  return action;
}

TEST_F(FormsPages, ConflictItemsForAUserAndAGroupWithTheirDayLinks) {
  // The template holds nothing but the list mark, so the page is exactly the items. Its "\n" comes
  // out as "\r\n", here and in the other templates.
  site.WriteTemplate("conflicttemplate.htm", "***USER_CONFLICTS***\n");
  // Entries 1 and 5 are free and must leave no trace. User 3 is stored as "Berg, Anna" and shown
  // as "Anna Berg"; the group gets other wording and its id goes into groupidlist instead of
  // useridlist.
  const CheckList list = {FreeEntry(1), Clash(3, Date{2024, 3, 5}, 37), FreeEntry(5),
                           Clash(sales, Date{2024, 3, 6}, 0)};
  EXPECT_EQ(Shown(WriteConflictPage(config, files, viewer, AppointmentAction(EntryVerb::Add),
                                    ConflictModel{ReportClashes(config, files, list), {}})),
            "/diary/1/conflict.htm");
  EXPECT_EQ(Page("conflict.htm"),
            "<LI><B>Anna Berg</B> has an appointment at 09:15 on 5 March 2024 "
            "(<A HREF = \"/diary/orvo.cgi?day=5&month=March&year=2024&userid=1&view=Day&useridlist=3\">View</A>)<P>"
            "<LI>The <B>Sales</B> group has an appointment at 00:00 on 6 March 2024 "
            "(<A HREF = \"/diary/orvo.cgi?day=6&month=March&year=2024&userid=1&view=Day&groupidlist=-268435455\">"
            "View</A>)<P>\r\n");
}

// Nothing merges repeated entries: two equal clashes give the same item twice. The name "<i>Evil,
// Eve" is turned round at the comma and its markup is escaped. ConflictItems is called directly,
// so no template is needed.
TEST_F(FormsPages, ConflictListsAUserNamedTwiceTwiceAndEscapesNames) {
  const Date day{2024, 3, 5};
  const std::string items = ConflictItems(config, viewer, ReportClashes(config, files, {Clash(4, day, 40), Clash(4, day, 40)}));
  const std::string one =
      "<LI><B>Eve &lt;i&gt;Evil</B> has an appointment at 10:00 on 5 March 2024 "
      "(<A HREF = \"/diary/orvo.cgi?day=5&month=March&year=2024&userid=1&view=Day&useridlist=4\">View</A>)<P>";
  EXPECT_EQ(items, one + one);
}

// One user and one group, both free, so that neither kind of entry may produce an item.
TEST_F(FormsPages, ConflictWithoutClashesListsNothing) {
  EXPECT_EQ(ConflictItems(config, viewer, ReportClashes(config, files, {FreeEntry(1), FreeEntry(sales)})), "");
}

// The block of the other kind is not removed: its marker lines become "<!--" and "-->", so its
// text stays in the page as an HTML comment. The marker lines of the matching block vanish.
TEST_F(FormsPages, ConflictBlocksShowOnlyForTheirKind) {
  site.WriteTemplate("conflicttemplate.htm",
                     "***START_ADD_COMMENT***\nadded\n***END_ADD_COMMENT***\n"
                     "***START_EDIT_COMMENT***\nedited\n***END_EDIT_COMMENT***\n"
                     "***YEAR***-***MONTH***-***DAY*** ***USER_ID*** ***OLD_USER_LIST*** ***OLD_GROUP_LIST*** "
                     "***VIEW_USER_LIST*** ***VIEW_GROUP_LIST*** ***ORVO_PATH*** ***METHOD***\n");
  // OLD_USER_LIST and OLD_GROUP_LIST are filled here from UserIdList and GroupIdList, the only
  // such lists AppointmentAction sets. The month is held as the number 3 and written out as
  // "March" again.
  const std::string values = "2024-March-5 1 1,3 -268435455 1 0 /diary/orvo.cgi Post\r\n";

  WriteConflictPage(config, files, viewer, AppointmentAction(EntryVerb::Add), {});
  EXPECT_EQ(Page("conflict.htm"), "added\r\n<!--\r\nedited\r\n-->\r\n" + values);

  // Both pages now lie in the same folder, and Page() picks this one because its key sorts later.
  WriteConflictPage(config, files, viewer, AppointmentAction(EntryVerb::Edit), {});
  EXPECT_EQ(Page("conflict.htm"), "<!--\r\nadded\r\n-->\r\nedited\r\n" + values);
}

TEST_F(FormsPages, ConflictPageEscapesRequestTexts) {
  AppointmentChange action = AppointmentAction(EntryVerb::Edit);
  // The list keeps the request's text as it came, even where it is no number. Escaping happens on
  // output, and the quote matters most, since the mark stands inside an href attribute.
  action.UserIdListView = IdList("1\"><script>");
  site.WriteTemplate("conflicttemplate.htm", "<a href=\"x?u=***VIEW_USER_LIST***\">\n");
  WriteConflictPage(config, files, viewer, action, {});
  EXPECT_EQ(Page("conflict.htm"), "<a href=\"x?u=1&quot;&gt;&lt;script&gt;\">\r\n");
}

TEST_F(FormsPages, ConflictPageWithoutTemplateAnswersError006) {
  // No template has been written in this test. The answer leads to the error page, and the missing
  // "p" folder shows that no page was begun before the template was found to be absent.
  const Answer answer =
      WriteConflictPage(config, files, viewer, AppointmentAction(EntryVerb::Add),
                        ConflictModel{ReportClashes(config, files, {Clash(3, Date{2024, 3, 5}, 37)}), {}});
  EXPECT_EQ(answer.Path, "/diary/error006.htm");
  EXPECT_FALSE(site.Exists("diary/1/p"));
}

// ---- delete query page ----

TEST(RemovedItems, OldItemsMissingFromTheNewList) {
  struct Case {
    const char* Old;
    const char* New;
    const char* Removed;
  };
  // The result keeps the order of the old list. In "x,3,0,3" against "5", x and 0 are skipped and
  // each 3 is copied, giving "3,3". The last row has ids that differ only in their final digit, so
  // items must be compared whole.
  const Case cases[] = {
      {"3,5,7", "5", "3,7"},
      {"3,5,7", "3,5,7", ""},
      {"3,5", "", "3,5"},
      {"3,,7", "", "3"},           // the walk stops at the first empty item
      {",3", "", ""},
      {"x,3,0,3", "5", "3,3"},     // no number, or 0: nobody; a repeat is copied twice
      {" 3,5", "5", " 3"},         // the old text is copied as it was
      {"3,5", "0,5", "3"},
      {"3,5", "5,,3", ""},         // the new list is searched past empty items
      {"-268435455,-268435454", "-268435454", "-268435455"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RemovedItems(IdList(c.Old), IdList(c.New)).Text(), c.Removed)
        << "old \"" << c.Old << "\" new \"" << c.New << "\"";
}

// Every value has its own place, so a mix-up of new and old date or of users and groups changes
// the text. The first line separates removed users from removed groups with "|".
const char* const DeleteQueryTemplate =
    "***OLD_USER_LIST***|***OLD_GROUP_LIST***\n"
    "***NAMES***\n"
    "***ACTION*** ***ENTRY_TYPE*** start=***OLD_START*** duration=***OLD_DURATION*** id=***OLD_ENTRY_ID***\n"
    "***DAY*** ***MONTH*** ***YEAR*** / ***DAY_OLD*** ***MONTH_OLD*** ***YEAR_OLD***\n"
    "***VIEW_USER_LIST*** ***VIEW_GROUP_LIST*** ***OLD_VIEW*** ***USER_ID*** ***ORVO_PATH*** ***METHOD***\n";

// A template, because appointment, day note and timed note changes are all passed through it and
// share these field names. Kind, the id lists and the start are left for the test to set.
template <typename Record>
void FillEdit(Record& record) {
  // The new date differs from the old one, 6 against 5 March, so that a page that swapped them
  // would not match.
  record.Date = RequestDate("2024", "March", "6");
  record.OldDate = RequestDate("2024", "March", "5");
  record.EntryIdOld = {"41", 41};
  record.UserIdListView = IdList("1");
  record.GroupIdListView = IdList("0");
  record.ViewOld = "Day";
}

TEST_F(FormsPages, DeleteQueryNamesTheRemovedUsersThenGroups) {
  AppointmentChange action;
  action.Kind = RequestKind::EditAppointment;
  FillEdit(action);
  action.StartOld = {"37", 37};
  action.DurationOld = {"6", 6};
  // Old 3,5,7 without the new 5 leaves 3,7, and Sales and Support without Support leaves Sales.
  // Only these are named, users before groups.
  action.UserIdListOld = IdList("3,5,7");
  action.UserIdList = IdList("5");
  action.GroupIdListOld = IdList(std::to_string(sales) + "," + std::to_string(support));
  action.GroupIdList = IdList(std::to_string(support));
  site.WriteTemplate("deletequerytemplate.htm", DeleteQueryTemplate);
  // The result of RemovedBy is dereferenced unchecked, so the lists must differ. Each test on this
  // page takes at least one user or group off.
  EXPECT_EQ(Shown(WriteDeleteQueryPage(config, files, viewer, action, *RemovedBy(config, files, action))), "/diary/1/deletequery.htm");
  EXPECT_EQ(Page("deletequery.htm"),
            "3,7|-268435455\r\n"
            "<LI>Anna Berg<BR><LI>Carl Dahl<BR><LI>Sales<BR>\r\n"
            "Delete_Appointment 1 start=37 duration=6 id=41\r\n"
            "6 March 2024 / 5 March 2024\r\n"
            "1 0 Day 1 /diary/orvo.cgi Post\r\n");
}

TEST_F(FormsPages, DeleteQueryForADayNoteWithOnlyAGroupTakenOff) {
  GeneralNoteChange action;
  action.Kind = RequestKind::EditGeneralNote;
  FillEdit(action);
  // The user lists are equal, so the part before "|" stays empty. No start or duration is set for
  // a day note, and the page shows both as 0.
  action.UserIdListOld = IdList("1");
  action.UserIdList = IdList("1");
  action.GroupIdListOld = IdList(std::to_string(sales));
  action.GroupIdList = IdList("0");
  site.WriteTemplate("deletequerytemplate.htm", DeleteQueryTemplate);
  WriteDeleteQueryPage(config, files, viewer, action, *RemovedBy(config, files, action));
  EXPECT_EQ(Page("deletequery.htm"),
            "|-268435455\r\n"
            "<LI>Sales<BR>\r\n"
            "Delete_Note 3 start=0 duration=0 id=41\r\n"
            "6 March 2024 / 5 March 2024\r\n"
            "1 0 Day 1 /diary/orvo.cgi Post\r\n");
}

TEST_F(FormsPages, DeleteQueryForATimedNoteKeepsItsStartAndEscapesNames) {
  TimedNoteChange action;
  action.Kind = RequestKind::EditTimedNote;
  FillEdit(action);
  // Unlike the day note, this kind carries a start, and 40 must reach the page, while the duration
  // stays 0. The group lists are both "0", which names no group, so nothing follows the "|".
  action.StartOld = {"40", 40};
  action.UserIdListOld = IdList("1,4");
  action.UserIdList = IdList("1");
  action.GroupIdListOld = IdList("0");
  action.GroupIdList = IdList("0");
  site.WriteTemplate("deletequerytemplate.htm", DeleteQueryTemplate);
  WriteDeleteQueryPage(config, files, viewer, action, *RemovedBy(config, files, action));
  EXPECT_EQ(Page("deletequery.htm"),
            "4|\r\n"
            "<LI>Eve &lt;i&gt;Evil<BR>\r\n"
            "Delete_Note 2 start=40 duration=0 id=41\r\n"
            "6 March 2024 / 5 March 2024\r\n"
            "1 0 Day 1 /diary/orvo.cgi Post\r\n");
}

}  // namespace
