#include <gtest/gtest.h>

#include <functional>

#include "orvo/request/ActionParsers.h"
#include "orvo/request/Context.h"
#include "base/Errors.h"
#include "parsers_fixture.h"

using namespace parsers_test;

namespace {

const FormPairs Dates = {{"year", "2024"},    {"month", "March"},    {"day", "5"},
                      {"yearold", "2023"}, {"monthold", "April"}, {"dayold", "30"}};
const FormPairs Lists = {{"useridlist", "1,2"},      {"groupidlist", "0"},    {"useridlistold", "1"},
                      {"groupidlistold", "-7"},  {"entryidold", "None"},  {"entry", "Team+lunch"},
                      {"viewold", "Day"},        {"useridlistview", "2"}, {"groupidlistview", "-9"}};

FormPairs Join(std::initializer_list<FormPairs> parts) {
  FormPairs all;
  for (const FormPairs& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<std::string> Names(const FormPairs& pairs) {
  std::vector<std::string> names;
  for (const auto& pair : pairs) names.push_back(pair.first);
  return names;
}

struct ActionSpec {
  const char* Name;
  bool (*Parser)(const SiteConfig&, std::string&);
  FormPairs Valid;  // every parameter, all required, in table order
  std::function<bool()> HasRecord;
};

const FormPairs AppointmentPairs = Join({Dates,
                                      {{"timehours", "9"},
                                       {"timeminutes", "40"},
                                       {"durationdays", "0"},
                                       {"durationhours", "1"},
                                       {"durationminutes", "0"},
                                       {"startold", "None"},
                                       {"durationold", "None"}},
                                      Lists});
const FormPairs GeneralNotePairs = Join({Dates, Lists});
const FormPairs TimedNotePairs =
    Join({Dates, {{"timehours", "9"}, {"timeminutes", "40"}, {"startold", "None"}}, Lists});
const FormPairs DailyPairs = Join({Dates, {{"duration", "3"}, {"durationold", "None"}}, Lists});
const FormPairs PreferencesPairs = {{"useridlistview", "1,2"}, {"groupidlistview", "-9"}, {"refreshrate", "30"}};

std::vector<ActionSpec> Actions() {
  return {
      {"appointment", ParseAppointmentAction, AppointmentPairs,
       [] { return VavData.AppointmentActionData != nullptr; }},
      {"general note", ParseGeneralNoteAction, GeneralNotePairs,
       [] { return VavData.GeneralNoteActionData != nullptr; }},
      {"timed note", ParseTimedNoteAction, TimedNotePairs, [] { return VavData.TimedNoteActionData != nullptr; }},
      {"daily", ParseDailyAction, DailyPairs, [] { return VavData.DailyActionData != nullptr; }},
      {"preferences", ParsePreferencesAction, PreferencesPairs,
       [] { return VavData.PreferencesActionData != nullptr; }},
  };
}

class ActionParserTest : public ParserTest {
 protected:
  void Fresh() {
    VavData = RequestRecord{};
    VavData.UserIdText = "1";
    ResetAnswer();
  }
};

TEST_F(ActionParserTest, ValidRequestsCreateTheirRecord) {
  for (const ActionSpec& action : Actions()) {
    SCOPED_TRACE(action.Name);
    Fresh();
    EXPECT_EQ(Run(action.Parser, Query(action.Valid), true), "");
    EXPECT_TRUE(action.HasRecord());
  }
}

TEST_F(ActionParserTest, EachMissingParameterGivesError005AndNoRecord) {
  for (const ActionSpec& action : Actions()) {
    for (const std::string& name : Names(action.Valid)) {
      SCOPED_TRACE(std::string(action.Name) + " without " + name);
      Fresh();
      EXPECT_EQ(Run(action.Parser, Query(Without(action.Valid, name)), false), "/diary/error005.htm");
      EXPECT_FALSE(action.HasRecord());
    }
  }
}

TEST_F(ActionParserTest, MissingBeatsInvalid) {
  for (const ActionSpec& action : Actions()) {
    if (std::string(action.Name) == "preferences") continue;
    SCOPED_TRACE(action.Name);
    Fresh();
    const FormPairs pairs = Without(With(action.Valid, "day", "0"), "groupidlistview");
    EXPECT_EQ(Run(action.Parser, Query(pairs), false), "/diary/error005.htm");
    EXPECT_FALSE(action.HasRecord());
  }
}

TEST_F(ActionParserTest, InvalidDatesGiveError004) {
  const FormPairs cases = {{"month", "3"},        {"day", "0"},          {"day", "32"},         {"day", "-1"},
                        {"year", "0"},         {"year", "10000"},     {"year", "x"},         {"monthold", "4"},
                        {"monthold", "Current"}, {"dayold", "Current"}, {"yearold", "Current"}, {"dayold", "32"},
                        {"yearold", "10000"},  {"dayold", ""},        {"monthold", "april"}};
  for (const ActionSpec& action : Actions()) {
    if (std::string(action.Name) == "preferences") continue;
    for (const auto& [name, value] : cases) {
      SCOPED_TRACE(std::string(action.Name) + ": " + name + "=" + value);
      Fresh();
      EXPECT_EQ(Run(action.Parser, Query(With(action.Valid, name, value)), false), "/diary/error004.htm");
      EXPECT_FALSE(action.HasRecord());
    }
  }
}

TEST_F(ActionParserTest, InvalidNumbersGiveError004) {
  struct Case {
    const char* Action;
    const char* Name;
    const char* Value;
  };
  const Case cases[] = {
      {"appointment", "timehours", "nine"},   {"appointment", "timeminutes", ""},
      {"appointment", "durationdays", "None"}, {"appointment", "durationhours", "1h"},
      {"appointment", "durationminutes", "x"}, {"appointment", "startold", "none"},
      {"appointment", "startold", "96"},       {"appointment", "startold", "-2"},
      {"appointment", "durationold", "?"},     {"appointment", "entryidold", "x"},
      {"general note", "entryidold", "12a"},   {"timed note", "timehours", "None"},
      {"timed note", "startold", "100000"},    {"timed note", "entryidold", ""},
      {"daily", "duration", "None"},           {"daily", "duration", "x"},
      {"daily", "durationold", "y"},           {"daily", "entryidold", "NONE"},
  };
  for (const Case& c : cases) {
    for (const ActionSpec& action : Actions()) {
      if (action.Name != std::string(c.Action)) continue;
      SCOPED_TRACE(std::string(c.Action) + ": " + c.Name + "=" + c.Value);
      Fresh();
      EXPECT_EQ(Run(action.Parser, Query(With(action.Valid, c.Name, c.Value)), false), "/diary/error004.htm");
      EXPECT_FALSE(action.HasRecord());
    }
  }
}

TEST_F(ActionParserTest, StartFromHoursAndMinutes) {
  struct Case {
    const char* Hours;
    const char* Minutes;
    int32_t Start;  // -1: error004
  };
  const Case cases[] = {
      {"9", "40", 38}, {"9", "0", 36},   {"9", "-20", 36}, {"9", "14", 36},  {"9", "15", 37},
      {"0", "0", 0},   {"23", "59", 95}, {"23", "60", -1}, {"24", "0", -1},  {"-1", "60", 0},
      {"-1", "0", -1}, {"0", "375", 25}, {"2147483647", "0", -1},           {"0", "2147483647", -1},
  };
  for (const Case& c : cases) {
    for (auto parser : {ParseTimedNoteAction, ParseAppointmentAction}) {
      SCOPED_TRACE(std::string(c.Hours) + ":" + c.Minutes);
      Fresh();
      const bool appointment = parser == ParseAppointmentAction;
      FormPairs pairs = With(With(appointment ? AppointmentPairs : TimedNotePairs, "timehours", c.Hours), "timeminutes",
                          c.Minutes);
      const bool valid = c.Start >= 0;
      EXPECT_EQ(Run(parser, Query(pairs), valid), valid ? "" : "/diary/error004.htm");
      if (!valid) continue;
      const TextNumber& start =
          appointment ? VavData.AppointmentActionData->Start : VavData.TimedNoteActionData->Start;
      EXPECT_EQ(start.Value, c.Start);
      EXPECT_EQ(start.Text, std::to_string(c.Start));
    }
  }
}

TEST_F(ActionParserTest, DurationFromDaysHoursAndMinutes) {
  struct Case {
    const char* Days;
    const char* Hours;
    const char* Minutes;
    int32_t Duration;  // -1: error004
  };
  const Case cases[] = {
      {"1", "2", "30", 106},   {"0", "0", "0", 0},      {"0", "-3", "30", 2},     {"0", "1", "14", 4},
      {"0", "0", "-45", 0},    {"366", "0", "0", 35136}, {"366", "0", "15", -1},  {"365", "24", "0", 35136},
      {"365", "24", "15", -1}, {"-1", "0", "0", -1},    {"-1", "24", "60", 4},    {"2147483647", "0", "0", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Days) + "d " + c.Hours + "h " + c.Minutes + "m");
    Fresh();
    const FormPairs pairs = With(With(With(AppointmentPairs, "durationdays", c.Days), "durationhours", c.Hours),
                              "durationminutes", c.Minutes);
    const bool valid = c.Duration >= 0;
    EXPECT_EQ(Run(ParseAppointmentAction, Query(pairs), valid), valid ? "" : "/diary/error004.htm");
    if (!valid) continue;
    EXPECT_EQ(VavData.AppointmentActionData->Duration.Value, c.Duration);
    EXPECT_EQ(VavData.AppointmentActionData->Duration.Text, std::to_string(c.Duration));
  }
}

TEST_F(ActionParserTest, AppointmentRecordFields) {
  const FormPairs pairs = With(With(With(AppointmentPairs, "startold", "36"), "durationold", "8"), "entryidold", "$1F");
  ASSERT_EQ(Run(ParseAppointmentAction, Query(pairs), true), "");
  const AppointmentChange& r = *VavData.AppointmentActionData;
  ExpectDate(r.Date, "2024", "March", "5", 2024, 3, 5);
  ExpectDate(r.OldDate, "2023", "April", "30", 2023, 4, 30);
  EXPECT_EQ(r.StartOld.Text, "36");
  EXPECT_EQ(r.StartOld.Value, 36);
  EXPECT_EQ(r.DurationOld.Value, 8);
  EXPECT_EQ(r.EntryIdOld.Text, "$1F");
  EXPECT_EQ(r.EntryIdOld.Value, 31);
  EXPECT_EQ(r.UserIdList, "1,2");
  EXPECT_EQ(r.UserIdListOld, "1");
  EXPECT_EQ(r.UserIdListView, "2");
  EXPECT_EQ(r.GroupIdList, "0");
  EXPECT_EQ(r.GroupIdListOld, "-7");
  EXPECT_EQ(r.GroupIdListView, "-9");
  EXPECT_EQ(r.ViewOld, "Day");
  EXPECT_EQ(r.Entry, "Team lunch");
  // Left for the action.
  EXPECT_EQ(r.BaseId, 0);
  EXPECT_EQ(r.EntryId.Text, "");
}

TEST_F(ActionParserTest, NoneGivesMinusOne) {
  ASSERT_EQ(Run(ParseAppointmentAction, Query(AppointmentPairs), true), "");
  const AppointmentChange& r = *VavData.AppointmentActionData;
  EXPECT_EQ(r.StartOld.Value, -1);
  EXPECT_EQ(r.StartOld.Text, "None");
  EXPECT_EQ(r.DurationOld.Value, -1);
  EXPECT_EQ(r.EntryIdOld.Value, -1);
  EXPECT_EQ(r.EntryIdOld.Text, "None");
}

TEST_F(ActionParserTest, NewDateTakesCurrentOldDateDoesNot) {
  const TodayDate today = Today();
  const FormPairs pairs = With(With(GeneralNotePairs, "month", "Current"), "day", "Current");
  ASSERT_EQ(Run(ParseGeneralNoteAction, Query(pairs), true), "");
  ExpectDate(VavData.GeneralNoteActionData->Date, "2024", MonthNames[today.Month], std::to_string(today.Day), 2024,
             today.Month, today.Day);
  ExpectDate(VavData.GeneralNoteActionData->OldDate, "2023", "April", "30", 2023, 4, 30);
}

TEST_F(ActionParserTest, DailyEntryIdFollowsCounterWithoutAdvancingIt) {
  Site.SetIni("ids", "LastEntry", "41");
  const std::string before = Site.ReadFile("orvo.ini");
  ASSERT_EQ(Run(ParseDailyAction, Query(DailyPairs), true), "");
  const DailyChange& r = *VavData.DailyActionData;
  EXPECT_EQ(r.BaseId, 41);
  EXPECT_EQ(r.EntryId.Value, 42);
  EXPECT_EQ(r.EntryId.Text, "42");
  EXPECT_EQ(Site.ReadFile("orvo.ini"), before);
  // The duration is taken as it is, without a slot computation.
  EXPECT_EQ(r.Duration.Text, "3");
  EXPECT_EQ(r.Duration.Value, 3);
  EXPECT_EQ(r.DurationOld.Value, -1);
  EXPECT_EQ(r.Start.Text, "");
  EXPECT_EQ(r.StartOld.Text, "");
}

TEST_F(ActionParserTest, DailyEntryIdWithoutCounter) {
  ASSERT_EQ(Run(ParseDailyAction, Query(DailyPairs), true), "");
  EXPECT_EQ(VavData.DailyActionData->BaseId, 0);
  EXPECT_EQ(VavData.DailyActionData->EntryId.Text, "1");
  EXPECT_FALSE(Site.ReadFile("orvo.ini").find("LastEntry") != std::string::npos);
}

TEST_F(ActionParserTest, PreferencesRefreshRate) {
  struct Case {
    const char* Rate;
    int32_t Refresh;
  };
  for (const Case c : {Case{"30", 30}, Case{"0", 0}, Case{"", -1}, Case{"abc", -1}, Case{"-5", -5},
                        Case{"$10", 16}}) {
    SCOPED_TRACE(c.Rate);
    Fresh();
    ASSERT_EQ(Run(ParsePreferencesAction, Query(With(PreferencesPairs, "refreshrate", c.Rate)), true), "");
    EXPECT_EQ(VavData.PreferencesActionData->Refresh, c.Refresh);
    EXPECT_EQ(VavData.PreferencesActionData->Users, "1,2");
    EXPECT_EQ(VavData.PreferencesActionData->Groups, "-9");
  }
}

// --- Return views ---

TEST_F(ActionParserTest, ReturnDayViewShowsViewListsAtNewDate) {
  // User 2 (of useridlistview) has a day note on the new date, 5 March 2024.
  Site.WriteFile("diary/2/2024_day_64_8.note", "Note of user 2");
  Site.WriteFile("admin/1.ini", "[View]\nrefresh=20\n");
  VavData.RequestKind = KindEditAppointment;
  ASSERT_EQ(Run(ParseAppointmentAction, Query(With(AppointmentPairs, "groupidlistview", "0")), true), "");
  BuildReturnDayView(site);
  ASSERT_TRUE(ReturnDayViewData);
  const DayViewRequest& view = *ReturnDayViewData;
  ExpectDate(view.Date, "2024", "March", "5", 2024, 3, 5);
  ExpectDate(view.PreviousDay, "2024", "March", "4", 2024, 3, 4);
  ExpectDate(view.NextDay, "2024", "March", "6", 2024, 3, 6);
  EXPECT_EQ(view.UserIdList, "2");
  EXPECT_EQ(view.GroupIdList, "0");
  EXPECT_EQ(view.Refresh, 20);
  ASSERT_EQ(view.DayList.size(), 1u);
  EXPECT_EQ(view.DayList[0].Owner, 2);
  EXPECT_EQ(view.DayList[0].EntryId.Value, 8);
}

TEST_F(ActionParserTest, ReturnWeekViewForEachActionRecord) {
  struct Case {
    int32_t Kind;
    bool (*Parser)(const SiteConfig&, std::string&);
    const FormPairs* Pairs;
  };
  const Case cases[] = {{KindAddAppointment, ParseAppointmentAction, &AppointmentPairs},
                         {KindDeleteGeneralNote, ParseGeneralNoteAction, &GeneralNotePairs},
                         {KindEditTimedNote, ParseTimedNoteAction, &TimedNotePairs},
                         {KindDeleteDaily5, ParseDailyAction, &DailyPairs}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Kind);
    Fresh();
    ReturnWeekViewData.reset();
    VavData.RequestKind = c.Kind;
    // Wednesday 6 March 2024.
    const FormPairs pairs = With(With(With(*c.Pairs, "day", "06"), "viewold", "Week"), "groupidlistview", "0");
    ASSERT_EQ(Run(c.Parser, Query(pairs), true), "");
    BuildReturnWeekView(site);
    ASSERT_TRUE(ReturnWeekViewData);
    const WeekViewRequest& view = *ReturnWeekViewData;
    ExpectDate(view.FirstDay, "2024", "March", "4", 2024, 3, 4);
    ExpectDate(view.LastDay, "2024", "March", "10", 2024, 3, 10);
    ExpectDate(view.PreviousWeek, "2024", "February", "26", 2024, 2, 26);
    ExpectDate(view.NextWeek, "2024", "March", "11", 2024, 3, 11);
    ExpectDate(view.Cursor, "2024", "March", "11", 2024, 3, 11);
    EXPECT_EQ(view.UserIdList, "2");
    EXPECT_EQ(view.GroupIdList, "0");
    EXPECT_EQ(view.Refresh, 60);
  }
}

TEST_F(ActionParserTest, ReturnViewWithoutActionRecordFails) {
  VavData.RequestKind = KindAddTimedNote;
  EXPECT_THROW(BuildReturnDayView(site), DiaryError);
  VavData.RequestKind = KindDay;
  EXPECT_THROW(BuildReturnWeekView(site), DiaryError);
  EXPECT_FALSE(ReturnDayViewData);
}

}  // namespace
