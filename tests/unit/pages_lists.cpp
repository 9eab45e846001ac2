// The option lists of users and groups: which entries are offered, which are
// selected for each way a page marks them, and when the None element appears.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "Harness.h"
#include "orvo/pages/Lists.h"
#include "orvo/views/Names.h"
#include "orvo/pages/FormValues.h"
#include "base/Errors.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/ListHelpers.h"

namespace {

// Group ids are negative and count up from the first group, so Ops is -268435454. Users and groups
// can thus share one id type without meeting.
const int32_t Sales = AdminSite::GroupId(1);  // -268435455
const int32_t Ops = AdminSite::GroupId(2);

// The three states of the None element: not in the list, offered but not selected, and selected.
enum class NoneOption { Absent, Plain, Selected };

// Each test gets its own site of four users and two groups. Expected option texts are built by
// Users and Groups, so a test states only the None element and the selected ids.
class PagesListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The options follow the order of these calls, not the ids or names: 5, 12, 9 are offered in
    // turn. User 7 is hidden and has no option.
    site.AddUser(5, "Berg, Anna", "anna");
    site.AddUser(12, "Alm, Per", "per", /*mark=*/true);
    site.AddUser(7, "Hidden, Hal", "hal", false, /*hidden=*/true);
    // The name holds quotes and tags, so its label shows both steps at once: the first name moves
    // to the front and the markup is escaped.
    site.AddUser(9, "Ek, \"<b>Bo</b>\"", "bo");
    site.AddGroup(1, "Sales");
    site.AddGroup(2, "Ops", /*mark=*/true);
    config = ReadSiteConfig(site.Ini);
  }

  // The users' option text with the given None state and selected ids (file order).
  static std::string Users(NoneOption none, const std::set<int32_t>& selected) {
    // The labels stand here as the page must show them, already escaped and with " (S)" for the
    // marked user. Expected puts them into the text unchanged.
    return Expected(none, selected, {{5, "Anna Berg"}, {12, "Per Alm (S)"}, {9, "&quot;&lt;b&gt;Bo&lt;/b&gt;&quot; Ek"}});
  }
  static std::string Groups(NoneOption none, const std::set<int32_t>& selected) {
    return Expected(none, selected, {{Sales, "Sales"}, {Ops, "Ops (S)"}});
  }
  // Only offered ids are looked up in selected. An id in selected that is not offered has no
  // effect on the text, so a mistyped id in a case shows up only as a missing selection.
  static std::string Expected(NoneOption none, const std::set<int32_t>& selected,
                              const std::vector<std::pair<int32_t, std::string>>& offered) {
    std::string text;
    if (none == NoneOption::Plain) text = "<OPTION VALUE = \"0\">None";
    if (none == NoneOption::Selected) text = "<OPTION SELECTED VALUE = \"0\">None";
    for (const auto& [id, label] : offered)
      text += std::string(selected.count(id) ? "<OPTION SELECTED VALUE = \"" : "<OPTION VALUE = \"") +
              std::to_string(id) + "\">" + label;
    return text;
  }

  AdminSite site;
  SiteConfig config;
  // Tests that change the data files after SetUp replace this with a new cache, so the next load
  // starts with nothing kept from before.
  FileCache files;
};

// Writes the text out in full, without the Expected helper, so that the blanks around the equals
// sign, the absent closing tags and the order are checked independently of it.
TEST_F(PagesListsTest, ExactOptionTextForADayView) {
  const IdList users("12");
  const IdList groups(std::to_string(Sales));
  EXPECT_EQ(BuildUserOptions(LoadDirectory(config, files), SelectionBy(users)),
            "<OPTION VALUE = \"0\">None<OPTION VALUE = \"5\">Anna Berg"
            "<OPTION SELECTED VALUE = \"12\">Per Alm (S)"
            "<OPTION VALUE = \"9\">&quot;&lt;b&gt;Bo&lt;/b&gt;&quot; Ek");
  EXPECT_EQ(BuildGroupOptions(LoadDirectory(config, files), SelectionBy(groups)),
            "<OPTION VALUE = \"0\">None<OPTION SELECTED VALUE = \"-268435455\">Sales"
            "<OPTION VALUE = \"-268435454\">Ops (S)");
}

// How a day view's useridlist selects users: texts compared exactly, the walk ends
// at the first empty item.
struct SelectionCase {
  const char* Name;
  const char* List;
  // The state of the None element that the list must lead to.
  NoneOption None;
  // The ids whose options must be selected; they need not follow the order of the list.
  std::set<int32_t> Selected;
};

// None is selected only when the whole text is empty or "0". A list that merely matches nobody,
// such as "99" or "05", leaves it plain, as does a zero among ids: "0,12" selects 12 alone. In
// "5,,12" the walk stops at the empty item, so 12 is not reached.
TEST_F(PagesListsTest, SelectionListWalk) {
  const SelectionCase cases[] = {
      {"zero selects None only", "0", NoneOption::Selected, {}},
      {"empty selects None only", "", NoneOption::Selected, {}},
      {"two ids", "5,12", NoneOption::Plain, {5, 12}},
      {"order does not matter", "9,5", NoneOption::Plain, {5, 9}},
      {"hidden user never offered", "7,5", NoneOption::Plain, {5}},
      {"leading blank is another text", " 5", NoneOption::Plain, {}},
      {"leading zero is another text", "05", NoneOption::Plain, {}},
      {"leading comma ends the walk", ",5", NoneOption::Plain, {}},
      {"empty item ends the walk", "5,,12", NoneOption::Plain, {5}},
      {"trailing comma", "12,5,", NoneOption::Plain, {5, 12}},
      {"zero among ids", "0,12", NoneOption::Plain, {12}},
      {"unknown id", "99", NoneOption::Plain, {}},
      {"blank after id is another text", "5 ", NoneOption::Plain, {}},
  };
  for (const auto& c : cases) {
    const IdList list(c.List);
    EXPECT_EQ(BuildUserOptions(LoadDirectory(config, files), SelectionBy(list)), Users(c.None, c.Selected)) << c.Name;
  }
}

// How a page marks its lists: by its own lists (views, selection, preferences, edit
// forms, the view after an add or change), as a new entry's form (the requesting user,
// no group; its own lists only decide None), or not at all (main page, after a delete).
enum class Marking { Own, NewForm, Nothing };

struct MarkingCase {
  const char* Name;
  // Decides how SelectionsFor uses the two lists below; with Nothing they are not read at all.
  Marking How;
  std::string Users;   // the page's user list
  std::string Groups;  // the page's group list
  NoneOption UserNone;
  std::set<int32_t> UsersSelected;
  NoneOption GroupNone;
  std::set<int32_t> GroupsSelected;
};

// Turns a case into the selections a page of that kind passes to the option builders.
FormSelections SelectionsFor(const MarkingCase& c, const Viewer& viewer) {
  switch (c.How) {
    // The IdLists are temporaries that end with this statement, while the selections are used by
    // the caller later. Whatever SelectionBy returns must therefore not refer to them.
    case Marking::Own: return {SelectionBy(IdList(c.Users)), SelectionBy(IdList(c.Groups))};
    case Marking::NewForm: return FormListSelections(viewer, false, IdList(c.Users), IdList(c.Groups));
    case Marking::Nothing: break;
  }
  // Selections without content are a state of their own: no None element and nothing marked. This
  // differs from an empty list, which selects None.
  return {};
}

// The user and group sides are judged separately, so one case can have None selected on one side
// and plain on the other. In "add note, zero lists" the user side has two selected options, None
// and user 5, because the zero list decides the one and the viewer the other.
TEST_F(PagesListsTest, SelectionAndNoneElementPerMarking) {
  const std::string sales = std::to_string(Sales);
  const std::string ops = std::to_string(Ops);
  const MarkingCase cases[] = {
      {"day", Marking::Own, "12", ops, NoneOption::Plain, {12}, NoneOption::Plain, {Ops}},
      {"week", Marking::Own, "9", "0", NoneOption::Plain, {9}, NoneOption::Selected, {}},
      {"month", Marking::Own, "", sales + "," + ops, NoneOption::Selected, {}, NoneOption::Plain, {Sales, Ops}},
      {"view selection", Marking::Own, "5,9", "", NoneOption::Plain, {5, 9}, NoneOption::Selected, {}},
      // Add forms select the requesting user (5) and no group; the form's own
      // lists only decide the None element.
      {"add appointment, empty lists", Marking::NewForm, "", "", NoneOption::Selected, {5}, NoneOption::Selected, {}},
      {"add appointment, lists given", Marking::NewForm, "12", sales, NoneOption::Plain, {5}, NoneOption::Plain, {}},
      {"add note, zero lists", Marking::NewForm, "0", "0", NoneOption::Selected, {5}, NoneOption::Selected, {}},
      {"add daily", Marking::NewForm, "9", ops, NoneOption::Plain, {5}, NoneOption::Plain, {}},
      {"edit appointment", Marking::Own, "12", sales, NoneOption::Plain, {12}, NoneOption::Plain, {Sales}},
      {"edit note", Marking::Own, "0", ops, NoneOption::Selected, {}, NoneOption::Plain, {Ops}},
      {"edit daily", Marking::Own, "9,12", "", NoneOption::Plain, {9, 12}, NoneOption::Selected, {}},
      {"preferences", Marking::Own, "9", sales, NoneOption::Plain, {9}, NoneOption::Plain, {Sales}},
      {"add appointment action", Marking::Own, "12", sales, NoneOption::Plain, {12}, NoneOption::Plain, {Sales}},
      {"edit appointment action", Marking::Own, "", ops, NoneOption::Selected, {}, NoneOption::Plain, {Ops}},
      {"add day note action", Marking::Own, "9", "", NoneOption::Plain, {9}, NoneOption::Selected, {}},
      {"edit day note action", Marking::Own, "5", sales, NoneOption::Plain, {5}, NoneOption::Plain, {Sales}},
      {"add timed note action", Marking::Own, "12,9", "0", NoneOption::Plain, {9, 12}, NoneOption::Selected, {}},
      {"edit timed note action", Marking::Own, "0", ops, NoneOption::Selected, {}, NoneOption::Plain, {Ops}},
      {"daily action 15", Marking::Own, "9", ops, NoneOption::Plain, {9}, NoneOption::Plain, {Ops}},
      {"daily action 16", Marking::Own, "12", "", NoneOption::Plain, {12}, NoneOption::Selected, {}},
      {"daily action 20", Marking::Own, "5", sales, NoneOption::Plain, {5}, NoneOption::Plain, {Sales}},
      {"daily action 21", Marking::Own, "", "", NoneOption::Selected, {}, NoneOption::Selected, {}},
      // After a delete, on the main page and after saving preferences: no None
      // element and nothing selected, whatever the record holds.
      {"main page", Marking::Nothing, "", "", NoneOption::Absent, {}, NoneOption::Absent, {}},
      {"delete appointment", Marking::Nothing, "5", sales, NoneOption::Absent, {}, NoneOption::Absent, {}},
      {"delete day note", Marking::Nothing, "5", sales, NoneOption::Absent, {}, NoneOption::Absent, {}},
      {"delete timed note", Marking::Nothing, "", "", NoneOption::Absent, {}, NoneOption::Absent, {}},
      {"delete daily 25", Marking::Nothing, "5", "0", NoneOption::Absent, {}, NoneOption::Absent, {}},
      {"delete daily 26", Marking::Nothing, "5", "0", NoneOption::Absent, {}, NoneOption::Absent, {}},
      {"save preferences", Marking::Nothing, "5", sales, NoneOption::Absent, {}, NoneOption::Absent, {}},
  };
  // User 5 is the requesting user in every case. The new forms select by the text "5", the first
  // member, not by the number after it.
  const Viewer viewer{"5", 5, "Berg, Anna", "Post"};
  for (const auto& c : cases) {
    const FormSelections selections = SelectionsFor(c, viewer);
    EXPECT_EQ(BuildUserOptions(LoadDirectory(config, files), selections.Users), Users(c.UserNone, c.UsersSelected)) << c.Name;
    EXPECT_EQ(BuildGroupOptions(LoadDirectory(config, files), selections.Groups), Groups(c.GroupNone, c.GroupsSelected)) << c.Name;
  }
}

// The viewer's number 5 would match Anna Berg's record, so an unselected Anna shows that the
// number is not used.
TEST_F(PagesListsTest, AddFormSelectsTheUserTextAsIdentified) {
  // The requesting user's text is compared as it came: "05" matches no record.
  const Viewer viewer{"05", 5, "Berg, Anna", "Post"};
  const IdList users, groups;  // the form's lists, empty: None is selected
  const FormSelections selections = FormListSelections(viewer, false, users, groups);
  EXPECT_EQ(BuildUserOptions(LoadDirectory(config, files), selections.Users), Users(NoneOption::Selected, {}));
}

TEST_F(PagesListsTest, MissingFileGivesTheSelectedNoneElementAlone) {
  // Both files go, since LoadDirectory supplies the users and the groups and both lists are
  // checked below.
  std::remove(UsersAlphaFilePath(site.Admin).c_str());
  std::remove(GroupsAlphaFilePath(site.Admin).c_str());
  files = FileCache();
  const IdList users("5"), groups(std::to_string(Sales));
  // Runs once without marking and once with ids. A missing file overrides both: even the unmarked
  // page, which otherwise has no None element, gets a selected one, and the ids select nothing as
  // there are no records.
  for (const FormSelections& selections : {FormSelections{}, FormSelections{SelectionBy(users), SelectionBy(groups)}}) {
    EXPECT_EQ(BuildUserOptions(LoadDirectory(config, files), selections.Users), "<OPTION SELECTED VALUE = \"0\">None");
    EXPECT_EQ(BuildGroupOptions(LoadDirectory(config, files), selections.Groups), "<OPTION SELECTED VALUE = \"0\">None");
  }
}

TEST_F(PagesListsTest, ShortLastRecordEndsTheRequest) {
  // The 111 bytes after the last whole record must stay fewer than one record holds, or they would
  // be read as a further user.
  site.WriteFile("admin/users_alpha.data", site.ReadFile("admin/users_alpha.data") + std::string(111, 'x'));
  files = FileCache();
  const IdList users("5"), groups("0");
  EXPECT_THROW(LoadUserEntries(config, files), DiaryError);
  // The directory is put together by hand with no user entries, so the damaged users file is not
  // read. The group list can still be built from its own file.
  EXPECT_NO_THROW(BuildGroupOptions(Directory{std::nullopt, LoadGroupEntries(config, files)}, SelectionBy(groups)));
}

// Adds 200 users, ids 20 to 219, so the selected 219 is the last record and must still be reached.
TEST_F(PagesListsTest, ManyRecordsGiveOneLine) {
  for (int32_t id = 20; id < 220; ++id) site.AddUser(id, "User, Number " + std::to_string(id), "u" + std::to_string(id));
  files = FileCache();
  const IdList users("219");
  const std::string options = BuildUserOptions(LoadDirectory(config, files), SelectionBy(users));
  EXPECT_EQ(options.find_first_of("\r\n"), std::string::npos);
  EXPECT_NE(options.find("<OPTION SELECTED VALUE = \"219\">Number 219 User"), std::string::npos);
  // The "<" after the label shows that the next option follows directly, with no line break or
  // blank between.
  EXPECT_NE(options.find("<OPTION VALUE = \"20\">Number 20 User<"), std::string::npos);
}

// Both kinds of name may hold a comma, but only a person's is turned round: "Berg, Anna" becomes
// "Anna Berg", while the group "North, Sales" stays as it is.
TEST_F(PagesListsTest, ListsAndCheckboxesShowPeopleFirstNamesFirstAndGroupsAsStored) {
  site.AddGroup(3, "North, Sales");
  files = FileCache();
  const IdList users("5");
  const IdList north(std::to_string(AdminSite::GroupId(3)));
  EXPECT_NE(BuildGroupOptions(LoadDirectory(config, files), SelectionBy(north))
                .find("<OPTION SELECTED VALUE = \"" + north.Text() + "\">North, Sales"),
            std::string::npos);
  EXPECT_NE(BuildGroupCheckboxes(LoadDirectory(config, files), SelectionBy(north))
                .find("value=\"" + north.Text() + "\" checked> North, Sales</label>"),
            std::string::npos);
  // The checkboxes follow the same order, escaping and hiding as the options but have no None
  // element. Their shared name lets a form send several ids.
  EXPECT_EQ(
      BuildUserCheckboxes(LoadDirectory(config, files), SelectionBy(users)),
      "<label class=\"choice\"><input type=\"checkbox\" name=\"useridlist\" value=\"5\" checked> Anna Berg</label>"
      "<label class=\"choice\"><input type=\"checkbox\" name=\"useridlist\" value=\"12\"> Per Alm (S)</label>"
      "<label class=\"choice\"><input type=\"checkbox\" name=\"useridlist\" value=\"9\"> "
      "&quot;&lt;b&gt;Bo&lt;/b&gt;&quot; Ek</label>");

  // One function names users and groups alike, told apart by the id. User 12 appears without the "
  // (S)" of the lists, and id 0, which is nobody, gives an empty name.
  const struct {
    int32_t Id;
    const char* Shown;
  } cases[] = {{5, "Anna Berg"}, {12, "Per Alm"}, {AdminSite::GroupId(3), "North, Sales"}, {Sales, "Sales"}, {0, ""}};
  for (const auto& c : cases) EXPECT_EQ(ParticipantName(config, files, c.Id), c.Shown) << c.Id;
}

TEST_F(PagesListsTest, LongNameIsCutAtItsLengthByte) {
  // The length byte says 50 at most; nothing beyond the name field is shown.
  std::string record = UserRecord(std::string(50, 'n'), "long", 30, false, false);
  // The first byte of a record is the length of the name. 200 claims more than the 50 bytes of the
  // field, so the name must end at 50 instead of running into the fields behind it.
  record[0] = static_cast<char>(200);
  // This replaces the whole file, so user 30 is the only one left to offer.
  site.WriteFile("admin/users_alpha.data", record);
  files = FileCache();
  const IdList users("30");
  EXPECT_EQ(BuildUserOptions(LoadDirectory(config, files), SelectionBy(users)),
            "<OPTION VALUE = \"0\">None<OPTION SELECTED VALUE = \"30\">" + std::string(50, 'n'));
}

}  // namespace
