// The option lists of users and groups: which entries are offered, which are
// selected for each request kind, and when the None element appears.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "Harness.h"
#include "orvo/pages/Lists.h"
#include "orvo/views/Names.h"
#include "orvo/request/Context.h"
#include "base/Errors.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/ListHelpers.h"

namespace {

const int32_t Sales = AdminSite::GroupId(1);  // -268435455
const int32_t Ops = AdminSite::GroupId(2);

enum class NoneOption { Absent, Plain, Selected };

class PagesListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    site.AddUser(5, "Berg, Anna", "anna");
    site.AddUser(12, "Alm, Per", "per", /*mark=*/true);
    site.AddUser(7, "Hidden, Hal", "hal", false, /*hidden=*/true);
    site.AddUser(9, "Ek, \"<b>Bo</b>\"", "bo");
    site.AddGroup(1, "Sales");
    site.AddGroup(2, "Ops", /*mark=*/true);
    config = ReadSiteConfig(site.Ini);
    ForgetFileCache();
    VavData = RequestRecord{};
    VavData.UserIdText = "5";
    VavData.UserId = 5;
  }
  void TearDown() override {
    VavData = RequestRecord{};
    ForgetFileCache();
  }

  // The users' option text with the given None state and selected ids (file order).
  static std::string Users(NoneOption none, const std::set<int32_t>& selected) {
    return Expected(none, selected, {{5, "Anna Berg"}, {12, "Per Alm (S)"}, {9, "&quot;&lt;b&gt;Bo&lt;/b&gt;&quot; Ek"}});
  }
  static std::string Groups(NoneOption none, const std::set<int32_t>& selected) {
    return Expected(none, selected, {{Sales, "Sales"}, {Ops, "Ops (S)"}});
  }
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
};

TEST_F(PagesListsTest, ExactOptionTextForADayView) {
  VavData.RequestKind = KindDay;
  VavData.DayViewData = std::make_unique<DayViewRequest>();
  VavData.DayViewData->UserIdList = "12";
  VavData.DayViewData->GroupIdList = std::to_string(Sales);
  EXPECT_EQ(BuildUserOptions(config),
            "<OPTION VALUE = \"0\">None<OPTION VALUE = \"5\">Anna Berg"
            "<OPTION SELECTED VALUE = \"12\">Per Alm (S)"
            "<OPTION VALUE = \"9\">&quot;&lt;b&gt;Bo&lt;/b&gt;&quot; Ek");
  EXPECT_EQ(BuildGroupOptions(config),
            "<OPTION VALUE = \"0\">None<OPTION SELECTED VALUE = \"-268435455\">Sales"
            "<OPTION VALUE = \"-268435454\">Ops (S)");
}

// How a day view's useridlist selects users: texts compared exactly, the walk ends
// at the first empty item.
struct SelectionCase {
  const char* Name;
  const char* List;
  NoneOption None;
  std::set<int32_t> Selected;
};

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
    VavData.RequestKind = KindDay;
    VavData.DayViewData = std::make_unique<DayViewRequest>();
    VavData.DayViewData->UserIdList = c.List;
    VavData.DayViewData->GroupIdList = "0";
    EXPECT_EQ(BuildUserOptions(config), Users(c.None, c.Selected)) << c.Name;
  }
}

// One record per kind, filled with distinct lists so the test shows which one is read.
struct KindCase {
  const char* Name;
  int32_t Kind;
  std::string Users;   // the record's user list
  std::string Groups;  // the record's group list
  NoneOption UserNone;
  std::set<int32_t> UsersSelected;
  NoneOption GroupNone;
  std::set<int32_t> GroupsSelected;
};

template <typename Record>
void FillLists(std::unique_ptr<Record>& record, const std::string& users, const std::string& groups) {
  record = std::make_unique<Record>();
  record->UserIdList = users;
  record->GroupIdList = groups;
}

void MakeRecord(int32_t kind, const std::string& users, const std::string& groups) {
  switch (kind) {
    case KindDay: FillLists(VavData.DayViewData, users, groups); break;
    case KindWeek: FillLists(VavData.WeekViewData, users, groups); break;
    case KindMonth: FillLists(VavData.MonthViewData, users, groups); break;
    case KindSelect: FillLists(VavData.SelectViewData, users, groups); break;
    case KindAddAppointmentForm:
    case KindEditAppointmentForm: FillLists(VavData.AppointmentViewData, users, groups); break;
    case KindAddNoteForm:
    case KindEditNoteForm: FillLists(VavData.NoteViewData, users, groups); break;
    case KindAddDailyForm:
    case KindEditDailyForm: FillLists(VavData.DailyViewData, users, groups); break;
    case KindPreferences:
      VavData.PreferencesViewData = std::make_unique<PreferencesViewRequest>();
      VavData.PreferencesViewData->Users = users;
      VavData.PreferencesViewData->Groups = groups;
      break;
    case KindAddAppointment:
    case KindEditAppointment:
    case KindDeleteAppointment: FillLists(VavData.AppointmentActionData, users, groups); break;
    case KindAddGeneralNote:
    case KindEditGeneralNote:
    case KindDeleteGeneralNote: FillLists(VavData.GeneralNoteActionData, users, groups); break;
    case KindAddTimedNote:
    case KindEditTimedNote:
    case KindDeleteTimedNote: FillLists(VavData.TimedNoteActionData, users, groups); break;
    case KindAddDaily4:
    case KindAddDaily5:
    case KindEditDaily4:
    case KindEditDaily5:
    case KindDeleteDaily4:
    case KindDeleteDaily5: FillLists(VavData.DailyActionData, users, groups); break;
    case KindSavePreferences:
      VavData.PreferencesActionData = std::make_unique<PreferencesChange>();
      VavData.PreferencesActionData->Users = users;
      VavData.PreferencesActionData->Groups = groups;
      break;
    default: break;
  }
}

TEST_F(PagesListsTest, SelectionAndNoneElementPerRequestKind) {
  const std::string sales = std::to_string(Sales);
  const std::string ops = std::to_string(Ops);
  const KindCase cases[] = {
      {"day", KindDay, "12", ops, NoneOption::Plain, {12}, NoneOption::Plain, {Ops}},
      {"week", KindWeek, "9", "0", NoneOption::Plain, {9}, NoneOption::Selected, {}},
      {"month", KindMonth, "", sales + "," + ops, NoneOption::Selected, {}, NoneOption::Plain, {Sales, Ops}},
      {"view selection", KindSelect, "5,9", "", NoneOption::Plain, {5, 9}, NoneOption::Selected, {}},
      // Add forms select the requesting user (5) and no group; the form's own
      // lists only decide the None element.
      {"add appointment, empty lists", KindAddAppointmentForm, "", "", NoneOption::Selected, {5}, NoneOption::Selected, {}},
      {"add appointment, lists given", KindAddAppointmentForm, "12", sales, NoneOption::Plain, {5}, NoneOption::Plain, {}},
      {"add note, zero lists", KindAddNoteForm, "0", "0", NoneOption::Selected, {5}, NoneOption::Selected, {}},
      {"add daily", KindAddDailyForm, "9", ops, NoneOption::Plain, {5}, NoneOption::Plain, {}},
      {"edit appointment", KindEditAppointmentForm, "12", sales, NoneOption::Plain, {12}, NoneOption::Plain, {Sales}},
      {"edit note", KindEditNoteForm, "0", ops, NoneOption::Selected, {}, NoneOption::Plain, {Ops}},
      {"edit daily", KindEditDailyForm, "9,12", "", NoneOption::Plain, {9, 12}, NoneOption::Selected, {}},
      {"preferences", KindPreferences, "9", sales, NoneOption::Plain, {9}, NoneOption::Plain, {Sales}},
      {"add appointment action", KindAddAppointment, "12", sales, NoneOption::Plain, {12}, NoneOption::Plain, {Sales}},
      {"edit appointment action", KindEditAppointment, "", ops, NoneOption::Selected, {}, NoneOption::Plain, {Ops}},
      {"add day note action", KindAddGeneralNote, "9", "", NoneOption::Plain, {9}, NoneOption::Selected, {}},
      {"edit day note action", KindEditGeneralNote, "5", sales, NoneOption::Plain, {5}, NoneOption::Plain, {Sales}},
      {"add timed note action", KindAddTimedNote, "12,9", "0", NoneOption::Plain, {9, 12}, NoneOption::Selected, {}},
      {"edit timed note action", KindEditTimedNote, "0", ops, NoneOption::Selected, {}, NoneOption::Plain, {Ops}},
      {"daily action 15", KindAddDaily4, "9", ops, NoneOption::Plain, {9}, NoneOption::Plain, {Ops}},
      {"daily action 16", KindAddDaily5, "12", "", NoneOption::Plain, {12}, NoneOption::Selected, {}},
      {"daily action 20", KindEditDaily4, "5", sales, NoneOption::Plain, {5}, NoneOption::Plain, {Sales}},
      {"daily action 21", KindEditDaily5, "", "", NoneOption::Selected, {}, NoneOption::Selected, {}},
      // After a delete, on the main page and after saving preferences: no None
      // element and nothing selected, whatever the record holds.
      {"main page", KindMain, "", "", NoneOption::Absent, {}, NoneOption::Absent, {}},
      {"delete appointment", KindDeleteAppointment, "5", sales, NoneOption::Absent, {}, NoneOption::Absent, {}},
      {"delete day note", KindDeleteGeneralNote, "5", sales, NoneOption::Absent, {}, NoneOption::Absent, {}},
      {"delete timed note", KindDeleteTimedNote, "", "", NoneOption::Absent, {}, NoneOption::Absent, {}},
      {"delete daily 25", KindDeleteDaily4, "5", "0", NoneOption::Absent, {}, NoneOption::Absent, {}},
      {"delete daily 26", KindDeleteDaily5, "5", "0", NoneOption::Absent, {}, NoneOption::Absent, {}},
      {"save preferences", KindSavePreferences, "5", sales, NoneOption::Absent, {}, NoneOption::Absent, {}},
  };
  for (const auto& c : cases) {
    VavData = RequestRecord{};
    VavData.UserIdText = "5";
    VavData.RequestKind = c.Kind;
    MakeRecord(c.Kind, c.Users, c.Groups);
    EXPECT_EQ(BuildUserOptions(config), Users(c.UserNone, c.UsersSelected)) << c.Name;
    EXPECT_EQ(BuildGroupOptions(config), Groups(c.GroupNone, c.GroupsSelected)) << c.Name;
  }
}

TEST_F(PagesListsTest, AddFormSelectsTheUserTextAsIdentified) {
  // The requesting user's text is compared as it came: "05" matches no record.
  VavData.UserIdText = "05";
  VavData.RequestKind = KindAddNoteForm;
  MakeRecord(KindAddNoteForm, "", "");
  EXPECT_EQ(BuildUserOptions(config), Users(NoneOption::Selected, {}));
}

TEST_F(PagesListsTest, MissingFileGivesTheSelectedNoneElementAlone) {
  std::remove(UsersAlphaFilePath(site.Admin).c_str());
  std::remove(GroupsAlphaFilePath(site.Admin).c_str());
  ForgetFileCache();
  for (const int32_t kind : {KindMain, KindDay, KindDeleteAppointment}) {
    VavData.RequestKind = kind;
    MakeRecord(kind, "5", std::to_string(Sales));
    EXPECT_EQ(BuildUserOptions(config), "<OPTION SELECTED VALUE = \"0\">None") << kind;
    EXPECT_EQ(BuildGroupOptions(config), "<OPTION SELECTED VALUE = \"0\">None") << kind;
  }
}

TEST_F(PagesListsTest, ShortLastRecordEndsTheRequest) {
  site.WriteFile("admin/users_alpha.data", site.ReadFile("admin/users_alpha.data") + std::string(111, 'x'));
  ForgetFileCache();
  VavData.RequestKind = KindDay;
  MakeRecord(KindDay, "5", "0");
  EXPECT_THROW(BuildUserOptions(config), DiaryError);
  EXPECT_NO_THROW(BuildGroupOptions(config));
}

TEST_F(PagesListsTest, ManyRecordsGiveOneLine) {
  for (int32_t id = 20; id < 220; ++id) site.AddUser(id, "User, Number " + std::to_string(id), "u" + std::to_string(id));
  ForgetFileCache();
  VavData.RequestKind = KindDay;
  MakeRecord(KindDay, "219", "0");
  const std::string options = BuildUserOptions(config);
  EXPECT_EQ(options.find_first_of("\r\n"), std::string::npos);
  EXPECT_NE(options.find("<OPTION SELECTED VALUE = \"219\">Number 219 User"), std::string::npos);
  EXPECT_NE(options.find("<OPTION VALUE = \"20\">Number 20 User<"), std::string::npos);
}

TEST_F(PagesListsTest, ListsAndCheckboxesShowPeopleFirstNamesFirstAndGroupsAsStored) {
  site.AddGroup(3, "North, Sales");
  ForgetFileCache();
  VavData.RequestKind = KindDay;
  MakeRecord(KindDay, "5", std::to_string(AdminSite::GroupId(3)));
  const std::string north = std::to_string(AdminSite::GroupId(3));
  EXPECT_NE(BuildGroupOptions(config).find("<OPTION SELECTED VALUE = \"" + north + "\">North, Sales"),
            std::string::npos);
  EXPECT_NE(BuildGroupCheckboxes(config).find("value=\"" + north + "\" checked> North, Sales</label>"),
            std::string::npos);
  EXPECT_EQ(
      BuildUserCheckboxes(config),
      "<label class=\"choice\"><input type=\"checkbox\" name=\"useridlist\" value=\"5\" checked> Anna Berg</label>"
      "<label class=\"choice\"><input type=\"checkbox\" name=\"useridlist\" value=\"12\"> Per Alm (S)</label>"
      "<label class=\"choice\"><input type=\"checkbox\" name=\"useridlist\" value=\"9\"> "
      "&quot;&lt;b&gt;Bo&lt;/b&gt;&quot; Ek</label>");

  const struct {
    int32_t Id;
    const char* Shown;
  } cases[] = {{5, "Anna Berg"}, {12, "Per Alm"}, {AdminSite::GroupId(3), "North, Sales"}, {Sales, "Sales"}, {0, ""}};
  for (const auto& c : cases) EXPECT_EQ(ParticipantName(config, c.Id), c.Shown) << c.Id;
}

TEST_F(PagesListsTest, LongNameIsCutAtItsLengthByte) {
  // The length byte says 50 at most; nothing beyond the name field is shown.
  std::string record = UserRecord(std::string(50, 'n'), "long", 30, false, false);
  record[0] = static_cast<char>(200);
  site.WriteFile("admin/users_alpha.data", record);
  ForgetFileCache();
  VavData.RequestKind = KindDay;
  MakeRecord(KindDay, "30", "0");
  EXPECT_EQ(BuildUserOptions(config),
            "<OPTION VALUE = \"0\">None<OPTION SELECTED VALUE = \"30\">" + std::string(50, 'n'));
}

}  // namespace
