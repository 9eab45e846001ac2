/*
 * Checks how request texts become view requests, and how those requests become page data. A table
 * of parsers with complete valid parameter sets drives the refusal tests, which drop or replace a
 * parameter and compare the error page. Further tests read the fields of accepted requests, and
 * the later ones write files into the temporary site and hand the parsed request to a load
 * function. The fixture's today and kind reach a parser with each call, so a test sets them before
 * parsing. The fixture's file cache goes to the load functions only.
 */
#include <gtest/gtest.h>

#include <functional>

#include "orvo/request/CalendarLoad.h"
#include "orvo/request/ViewParsers.h"
#include "orvo/store/Preferences.h"
#include "orvo/views/ViewLoad.h"
#include "parsers_fixture.h"

using namespace parsers_test;

namespace {

// One row of the parser table. Parser points to a RefusalPage instance, which gives parsers of
// different request types one signature and returns the refusal's page, or "" on success. Tests
// pick rows by the text of Name, so a renamed row must be renamed in those tests too, or their
// cases match nothing.
struct KindSpec {
  const char* Name;
  std::string (*Parser)(const ParseInput&, std::string&);
  FormPairs Valid;                       // every parameter, in table order
  // Must not be empty, because MissingBeatsInvalid calls back() on it.
  std::vector<std::string> Required;  // error005 when one is absent
};

// Parameters common to the three form rows. formNames in Kinds() repeats these names, so a pair
// added here needs its name there as well before its absence is tested.
const FormPairs FormLists = {{"entryid", "None"},    {"viewold", "Week"},        {"useridlist", "1"},
                          {"groupidlist", "0"},   {"useridlistview", "1"},     {"groupidlistview", "0"}};

// Takes the first list by value, so the date pairs in Kinds() stay unchanged and can start several
// rows.
FormPairs Join(FormPairs a, const FormPairs& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Builds the table anew on each call. A range-for over the returned vector keeps it alive for the
// whole loop, so references to its rows stay valid there.
std::vector<KindSpec> Kinds() {
  const FormPairs date = {{"year", "2024"}, {"month", "March"}, {"day", "5"}};
  const std::vector<std::string> formNames = {"entryid", "viewold", "useridlist", "groupidlist", "useridlistview",
                                              "groupidlistview"};
  auto names = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // A name in Valid but not in Required is optional: the day and week rows send useridlist and
  // groupidlist, yet only the select and form rows demand them. The month row carries no day.
  return {
      {"day", RefusalPage<ParseDayView>, Join(date, {{"useridlist", "1"}, {"groupidlist", "0"}}), {"year", "month", "day"}},
      {"week", RefusalPage<ParseWeekView>, Join(date, {{"useridlist", "1"}, {"groupidlist", "0"}}), {"year", "month", "day"}},
      {"month", RefusalPage<ParseMonthView>, {{"year", "2024"}, {"month", "March"}, {"useridlist", "1"}}, {"year", "month"}},
      {"select", RefusalPage<ParseSelectView>,
       Join(date, {{"useridlist", "1"}, {"groupidlist", "0"}, {"viewold", "Day"}}),
       {"year", "month", "day", "useridlist", "groupidlist", "viewold"}},
      {"appointment form", RefusalPage<ParseAppointmentView>,
       Join(Join(date, {{"timeslot", "36"}, {"duration", "4"}}), FormLists),
       names({"year", "month", "day", "timeslot", "duration"}, formNames)},
      {"note form", RefusalPage<ParseNoteView>, Join(Join(date, {{"timeslot", "36"}}), FormLists),
       names({"year", "month", "day", "timeslot"}, formNames)},
      {"daily form", RefusalPage<ParseDailyView>, Join(Join(date, {{"duration", "2"}}), FormLists),
       names({"year", "month", "day", "duration"}, formNames)},
  };
}

class ViewParserTest : public ParserTest {
 protected:
  // The frame the load step gives a day view request.
  CalendarFrame DayFrame(const std::string& text) {
    // A refused text fails the test inside Accepted, which then hands back an empty request, so
    // the load step below still runs.
    const DayViewRequest request = Accepted(ParseDayView, text);
    // Lists and refresh time missing from the request are settled here from the asker's preference
    // file as it is at this moment; RefreshDefaults rewrites that file between calls and relies on
    // this.
    return LoadCalendarFrame(site, files, asker, request.Lists, request.ReloadQuery, RequestKind::Day, today);
  }
};

TEST_F(ViewParserTest, EachMissingRequiredParameterGivesError005AndNoRecord) {
  for (const KindSpec& kind : Kinds()) {
    // One parameter is dropped at a time and the others stay valid, so the refusal can only come
    // from the absent one. The appointment form alone gives 11 cases: five of its own and six from
    // formNames.
    for (const std::string& name : kind.Required) {
      SCOPED_TRACE(std::string(kind.Name) + " without " + name);
      // The false makes Run expect a refusal, and the comparison then fixes which page it names. A
      // parser result holds either a refusal or a request, so a page also proves that no request
      // was made.
      EXPECT_EQ(Run(kind.Parser, Query(Without(kind.Valid, name)), false), "/diary/error005.htm");
    }
  }
}

TEST_F(ViewParserTest, MissingBeatsInvalid) {
  // The month is invalid, but the last required parameter is absent: lookups come first.
  for (const KindSpec& kind : Kinds()) {
    SCOPED_TRACE(kind.Name);
    // For the appointment form this sends month=3 and leaves out groupidlistview. A parser that
    // checked values while still looking up names would answer error004 instead of error005.
    const FormPairs pairs = Without(With(kind.Valid, "month", "3"), kind.Required.back());
    EXPECT_EQ(Run(kind.Parser, Query(pairs), false), "/diary/error005.htm");
  }
}

TEST_F(ViewParserTest, InvalidDatePartGivesError004AndNoRecord) {
  // Month names must match exactly, including case and trailing spaces. Years outside 1 to 9999
  // and days outside 1 to 31 are refused; "$20" is hexadecimal for 32, so it fails on range and
  // not on its form.
  const FormPairs cases = {{"month", "3"},     {"month", "march"},  {"month", "Current "}, {"month", ""},
                        {"year", "0"},      {"year", "10000"},   {"year", "-1"},        {"year", "20x4"},
                        {"year", ""},       {"year", "current"}, {"day", "0"},          {"day", "32"},
                        {"day", "-1"},      {"day", "1.5"},      {"day", ""},           {"day", "$20"}};
  for (const KindSpec& kind : Kinds()) {
    for (const auto& [name, value] : cases) {
      // The month view takes no day from the request; MonthViewGridAndFixedDay sends day=17 and
      // gets 1. Name is a char pointer, so it is wrapped in a string to compare text and not
      // addresses.
      if (name == "day" && std::string(kind.Name) == "month") continue;
      SCOPED_TRACE(std::string(kind.Name) + ": " + name + "=" + value);
      EXPECT_EQ(Run(kind.Parser, Query(With(kind.Valid, name, value)), false), "/diary/error004.htm");
    }
  }
}

TEST_F(ViewParserTest, InvalidFormNumbersGiveError004) {
  struct Case {
    const char* Kind;
    const char* Name;
    const char* Value;
  };
  // Only the exact spelling "None" stands for no number; "none" and "NONE" are refused, as are
  // empty text, a trailing space and the exponent form "1e3". Numbers outside the day are a
  // different matter: the parser lets them through, as FormSlotOutsideTheDayLoadsNothing shows.
  const Case cases[] = {
      {"appointment form", "entryid", "x"},   {"appointment form", "entryid", ""},
      {"appointment form", "entryid", "none"}, {"appointment form", "timeslot", "9a"},
      {"appointment form", "duration", "four"}, {"note form", "entryid", "12 "},
      {"note form", "timeslot", "NONE"},      {"daily form", "duration", "x"},
      {"daily form", "entryid", "1e3"},
  };
  for (const Case& c : cases) {
    for (const KindSpec& kind : Kinds()) {
      // Runs the case on its own row only; Kind has to equal a KindSpec name letter for letter.
      if (kind.Name != std::string(c.Kind)) continue;
      SCOPED_TRACE(std::string(c.Kind) + ": " + c.Name + "=" + c.Value);
      EXPECT_EQ(Run(kind.Parser, Query(With(kind.Valid, c.Name, c.Value)), false), "/diary/error004.htm");
    }
  }
}

TEST_F(ViewParserTest, SelectViewKeepsRequestTexts) {
  // "$7E8" is hexadecimal: 7*256 + 14*16 + 8 = 2024. The empty groupidlist counts as present, so
  // it does not lead to error005.
  const std::string text = "year=$7E8&month=April&day=31&useridlist=1,2&groupidlist=&viewold=Day";
  const SelectViewRequest view = Accepted(ParseSelectView, text);
  // Day 31 of a 30-day month passes; the texts stay as they came.
  ExpectDate(view.Date, "$7E8", "April", "31", 2024, 4, 31);
  EXPECT_EQ(view.UserIdList.Text(), "1,2");
  EXPECT_EQ(view.GroupIdList.Text(), "");
  EXPECT_EQ(view.ViewOld, "Day");
}

TEST_F(ViewParserTest, DateBoundsPass) {
  const FormPairs select = {{"useridlist", "1"}, {"groupidlist", "0"}, {"viewold", "Day"}};
  struct Case {
    const char* Year;
    const char* Day;
  };
  // Covers both ends of the year range and the last day. A leading space and a leading zero are
  // accepted as well, and the checks below want them kept in the texts.
  for (const Case c : {Case{"1", "1"}, Case{"9999", "31"}, Case{" 2024", "07"}}) {
    SCOPED_TRACE(std::string(c.Year) + "/" + c.Day);
    const FormPairs pairs = Join({{"year", c.Year}, {"month", "December"}, {"day", c.Day}}, select);
    const SelectViewRequest view = Accepted(ParseSelectView, Query(pairs));
    EXPECT_EQ(view.Date.YearText, c.Year);
    EXPECT_EQ(view.Date.DayText, c.Day);
  }
}

TEST_F(ViewParserTest, CurrentIsTodayAndMixes) {
  // Must be set before parsing, since Parse copies today into the parser's input.
  today = Date{2023, 11, 9};
  std::string working = "year=Current&month=Current&day=Current&useridlist=1&groupidlist=0&viewold=Day";
  ExpectDate(Accepted(ParseSelectView, working).Date, "2023", "November", "9", 2023, 11, 9);

  // Each date part is replaced by itself: only the month comes from today, 9 November 2023, while
  // year 2001 and day 3 stay as sent.
  working = "year=2001&month=Current&day=3&useridlist=1&groupidlist=0&viewold=Day";
  ExpectDate(Accepted(ParseSelectView, working).Date, "2001", "November", "3", 2001, 11, 3);
}

TEST_F(ViewParserTest, MonthViewGridAndFixedDay) {
  struct Case {
    const char* Year;
    const char* Month;
    int32_t FirstWeekday;
    // First weekday plus the days of the month, with Friday counted as 5 and Tuesday as 2: March
    // 2024 gives 5 + 31 = 36, February 2000 gives 2 + 29 = 31.
    int32_t EndCell;
  };
  // 1 March 2024 is a Friday; 1 February 2000 a Tuesday (leap year); 1 February 1900
  // a Thursday (no leap year); 1 January 1980 a Tuesday.
  const Case cases[] = {{"2024", "March", 5, 36}, {"2000", "February", 2, 31}, {"1900", "February", 4, 32},
                         {"1980", "January", 2, 33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Year) + " " + c.Month);
    std::string working = std::string("year=") + c.Year + "&month=" + c.Month + "&day=17";
    const MonthViewRequest view = Accepted(ParseMonthView, working);
    // The day=17 in the request is ignored, because this view stands on the first of the month.
    EXPECT_EQ(view.Date.DayText, "1");
    EXPECT_EQ(view.Date.Value.Day, 1);
    EXPECT_EQ(view.FirstWeekday, c.FirstWeekday);
    EXPECT_EQ(view.EndCell, c.EndCell);
  }
}

TEST_F(ViewParserTest, ViewListDefaults) {
  struct Case {
    const char* Name;
    const char* PreferenceFile;  // nullptr: no file
    const char* Lists;           // request lists
    const char* Users;
    const char* Groups;
  };
  // The order of choice is the request's list, then the preference key, then the asker's own id
  // for users and "0" for groups. A list that is sent empty still counts as sent, so the last case
  // shows nobody although the file names user 2.
  const Case cases[] = {
      {"no file", nullptr, "", "1", "0"},
      {"file without keys", "[View]\nrefresh=30\n", "", "1", "0"},
      {"file with keys", "[View]\nusers=2,1\ngroups=-268435455\n", "", "2,1", "-268435455"},
      {"keys compare without case", "[view]\nUSERS=2\n", "", "2", "0"},
      {"request lists win", "[View]\nusers=2\ngroups=-5\n", "&useridlist=7&groupidlist=-9", "7", "-9"},
      {"empty request lists stay empty", "[View]\nusers=2\ngroups=-5\n", "&useridlist=&groupidlist=", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The preference file changes from case to case, so each one starts with an empty cache and
    // cannot see content kept from the case before.
    files = FileCache();
    if (c.PreferenceFile)
      WritePreferences(c.PreferenceFile);
    else
      std::remove((Site.Admin + "1.ini").c_str());
    // The parser only records which lists were sent; the defaults come in with LoadShownLists
    // below, which gets the preferences and the request's lists together.
    std::string working = std::string("year=2024&month=March") + c.Lists;
    const auto month = Accepted(ParseMonthView, working);
    const ShownLists shown = LoadShownLists(site, files, ReadViewPreferences(site, asker), month.Lists);
    EXPECT_EQ(shown.UserIdList.Text(), c.Users);
    EXPECT_EQ(shown.GroupIdList.Text(), c.Groups);
  }
}

// A missing key and a value that is not a number both fall back to 60, while 0 is a real setting
// and must not be taken for a missing one.
TEST_F(ViewParserTest, RefreshDefaults) {
  const std::string working = "year=2024&month=April&day=30";
  EXPECT_EQ(DayFrame(working).Refresh, 60);
  WritePreferences("[View]\nusers=1\n");
  EXPECT_EQ(DayFrame(working).Refresh, 60);
  WritePreferences("[View]\nrefresh=0\n");
  EXPECT_EQ(LoadCalendarFrame(site, files, asker, Accepted(ParseWeekView, working).Lists, "", RequestKind::Week, today)
                .Refresh,
            0);
  WritePreferences("[View]\nrefresh=abc\n");
  EXPECT_EQ(DayFrame(working).Refresh, 60);
}

TEST_F(ViewParserTest, ParsersReadNoFile) {
  // A preference file and a store that the parsers would find if they read them.
  WritePreferences("[View]\nusers=2\nrefresh=45\n");
  // Slot index (60 + 4) * 96 + 36 = 6180 is 5 March 2024, slot 36, the same date, slot and entry
  // id that the form request below names.
  Site.WriteFile("diary/1/2024_" + std::to_string((60 + 4) * 96 + 36) + "_77.appt", "Budget meeting");
  const DayViewRequest day = Accepted(ParseDayView, "year=2024&month=March&day=5");
  // These fields are optional values, and empty means the request did not send them. Had the
  // parser read the preference file, Users would hold "2".
  EXPECT_FALSE(day.Lists.Users);
  EXPECT_FALSE(day.Lists.Groups);
  EXPECT_FALSE(day.Lists.Members);
  const WeekViewRequest week = Accepted(ParseWeekView, "year=2024&month=March&day=5&useridlist=&groupshow=members");
  // Stops the test if the list is absent, because the next line dereferences it. An empty
  // useridlist must arrive as a present, empty list, unlike the groups, which were not sent.
  ASSERT_TRUE(week.Lists.Users);
  EXPECT_EQ(week.Lists.Users->Text(), "");
  EXPECT_FALSE(week.Lists.Groups);
  EXPECT_EQ(week.Lists.Members, true);
  const auto form = Accepted(ParseAppointmentView,
                             "year=2024&month=March&day=5&timeslot=36&duration=4&entryid=77&viewold=Day&useridlist=1"
                             "&groupidlist=0&useridlistview=1&groupidlistview=0");
  // Entry 77 exists on disk, yet the text stays empty: filling it is the work of
  // LoadAppointmentFormText, which runs after parsing.
  EXPECT_EQ(form.EntryText, "");
}

TEST_F(ViewParserTest, PreferencesView) {
  std::string working;
  // This parser needs no parameters, so an empty request text is accepted.
  Accepted(ParsePreferencesView, working);
  const auto noFile = LoadPreferencesChoice(site, asker);
  EXPECT_EQ(noFile.Users.Text(), "1");
  EXPECT_EQ(noFile.Groups.Text(), "0");
  EXPECT_EQ(noFile.Refresh, 60);

  // An existing file without "users" means nobody chosen, not the user.
  WritePreferences("[View]\nrefresh=15\n");
  const auto withoutUsers = LoadPreferencesChoice(site, asker);
  // Differs from the calendar views, where LoadShownLists falls back to the asker's id "1" for a
  // file without keys.
  EXPECT_EQ(withoutUsers.Users.Text(), "0");
  EXPECT_EQ(withoutUsers.Groups.Text(), "0");
  EXPECT_EQ(withoutUsers.Refresh, 15);

  // "0x1E" is read as hexadecimal 30. A groups key with no value stays an empty list and does not
  // become "0".
  WritePreferences("[View]\nusers=2,1\ngroups=\nrefresh=0x1E\n");
  const auto withKeys = LoadPreferencesChoice(site, asker);
  EXPECT_EQ(withKeys.Users.Text(), "2,1");
  EXPECT_EQ(withKeys.Groups.Text(), "");
  EXPECT_EQ(withKeys.Refresh, 30);
}

TEST_F(ViewParserTest, FormRecordsAndNone) {
  std::string working =
      "year=2024&month=March&day=5&timeslot=None&duration=None&entryid=None&viewold=Day&useridlist=1,2"
      "&groupidlist=0&useridlistview=1&groupidlistview=-3";
  const AppointmentFormRequest view = Accepted(ParseAppointmentView, working);
  EXPECT_EQ(view.TimeSlot.Text, "None");
  // "None" is stored as -1 beside its text, so a loader can test the number while a page writes
  // back what was sent.
  EXPECT_EQ(view.TimeSlot.Value, -1);
  EXPECT_EQ(view.Duration.Value, -1);
  EXPECT_EQ(view.EntryId.Text, "None");
  EXPECT_EQ(view.EntryId.Value, -1);
  EXPECT_EQ(view.UserIdList.Text(), "1,2");
  EXPECT_EQ(view.GroupIdList.Text(), "0");
  EXPECT_EQ(view.UserIdListView.Text(), "1");
  EXPECT_EQ(view.GroupIdListView.Text(), "-3");
  EXPECT_EQ(view.ViewOld, "Day");
  EXPECT_EQ(view.EntryText, "");
  EXPECT_FALSE(view.Editing);
  // Editing follows the request kind and not the text: the same working text gives false under
  // None and true here. The kind is put back afterwards so that the daily form is parsed under
  // None again.
  kind = RequestKind::EditAppointmentForm;
  EXPECT_TRUE(Accepted(ParseAppointmentView, working).Editing);
  kind = RequestKind::None;

  working = "year=2024&month=March&day=5&duration=$10&entryid=None&viewold=Week&useridlist=1&groupidlist=0"
            "&useridlistview=2&groupidlistview=0";
  const auto form = Accepted(ParseDailyView, working);
  EXPECT_EQ(form.Duration.Text, "$10");
  EXPECT_EQ(form.Duration.Value, 16);
  EXPECT_EQ(form.UserIdListView.Text(), "2");
  EXPECT_EQ(form.EntryText, "");
}

TEST_F(ViewParserTest, TimeSlotUnderTheBrowserMangledName) {
  // "&timeslot=" in a link arrives as the byte 0xD7 followed by "lot=".
  std::string working =
      "year=2024&month=March&day=5\xD7lot=12&entryid=None&viewold=Day&useridlist=1&groupidlist=0"
      "&useridlistview=1&groupidlistview=0";
  const auto form = Accepted(ParseNoteView, working);
  // No "&" stands between the day and the 0xD7 byte, so this shows that the byte also ends the
  // day's value. In the literal above, the escape stops after D7 because "l" is not a hexadecimal
  // digit.
  EXPECT_EQ(form.Date.DayText, "5");
  EXPECT_EQ(form.TimeSlot.Text, "12");
  EXPECT_EQ(form.TimeSlot.Value, 12);

  // "timeslot" wins when both are present.
  working = "timeslot=3&year=2024&month=March&day=5\xD7lot=12&entryid=None&viewold=Day&useridlist=1"
            "&groupidlist=0&useridlistview=1&groupidlistview=0";
  const auto bothNames = Accepted(ParseNoteView, working);
  EXPECT_EQ(bothNames.TimeSlot.Value, 3);
}

// --- Loading (needs the store) ---

// Slot index of day slot s on a date of the 366-day layout.
int SlotIndex(int monthFirstDay, int day, int daySlot) { return (monthFirstDay + day - 1) * 96 + daySlot; }

TEST_F(ViewParserTest, AppointmentFormLoadsTextOfFirstUser) {
  // 5 March: March starts at day index 60.
  const int n = SlotIndex(60, 5, 36);
  // File names hold year, slot index and entry id, here 2024_6180_77 from (60 + 5 - 1) * 96 + 36.
  // Both users get a file with the same name and different text, so the result shows that user 2,
  // first in "2,1", was read.
  Site.WriteFile("diary/2/2024_" + std::to_string(n) + "_77.appt", "Budget meeting");
  Site.WriteFile("diary/1/2024_" + std::to_string(n) + "_77.appt", "wrong copy");
  std::string working =
      "year=2024&month=March&day=5&timeslot=36&duration=4&entryid=77&viewold=Day&useridlist=2,1"
      "&groupidlist=0&useridlistview=1&groupidlistview=0";
  EXPECT_EQ(LoadAppointmentFormText(site, files, Accepted(ParseAppointmentView, working)), "Budget meeting");
}

TEST_F(ViewParserTest, FormSlotOutsideTheDayLoadsNothing) {
  // Slot 96 of 5 March would address slot 0 of 6 March, where another entry lives.
  Site.WriteFile("diary/1/2024_" + std::to_string(SlotIndex(60, 6, 0)) + "_5.appt", "Next day's entry");
  Site.WriteFile("diary/1/2024_" + std::to_string(SlotIndex(60, 6, 0)) + "_5.note", "Next day's note");
  const std::string lists = "&entryid=5&viewold=Day&useridlist=1&groupidlist=0&useridlistview=1&groupidlistview=0";
  // A day has slots 0 to 95, so 96 is the first one outside. The largest 32-bit number would
  // overflow if a day's offset were added to it, and -1 is the number that "None" is stored as.
  for (const char* slot : {"96", "2147483647", "-1"}) {
    SCOPED_TRACE(slot);
    std::string working = std::string("year=2024&month=March&day=5&timeslot=") + slot + "&duration=4" + lists;
    // The parser accepts these slots, so the loader has to refuse them; it answers with no value,
    // which is different from an empty text.
    EXPECT_EQ(LoadAppointmentFormText(site, files, Accepted(ParseAppointmentView, working)), std::nullopt);
    working = std::string("year=2024&month=March&day=5&timeslot=") + slot + lists;
    EXPECT_EQ(LoadNoteFormText(site, files, Accepted(ParseNoteView, working)), std::nullopt);
  }
  // The same entry is found from its own day.
  std::string working = "year=2024&month=March&day=6&timeslot=0&duration=4" + lists;
  EXPECT_EQ(LoadAppointmentFormText(site, files, Accepted(ParseAppointmentView, working)), "Next day's entry");
}

TEST_F(ViewParserTest, NoteFormLoadsFromGroupWhenUserListEmpty) {
  // The group's id names its folder under diary, just as a user's id does, so the paths below are
  // built from the returned number.
  const int32_t group = Site.AddGroup(1, "Sales");
  const std::string folder = "diary/" + std::to_string(group) + "/";
  const int dayIndex = 60 + 4;
  // A day note is filed under "day_" and the day index, 60 + 4 = 64, whereas the timed note below
  // uses the slot index 64 * 96 + 40 = 6184.
  Site.WriteFile(folder + "2024_day_" + std::to_string(dayIndex) + "_31.note", "Group day note");
  Site.WriteFile(folder + "2024_" + std::to_string(SlotIndex(60, 5, 40)) + "_32.note", "Group timed note");
  const std::string lists = "&viewold=Week&useridlist=&groupidlist=" + std::to_string(group) + ",0" +
                            "&useridlistview=1&groupidlistview=0";

  // With an empty user list the loader turns to the first group in the list. The slot "None"
  // selects the day note's file name; a slot number selects the timed one.
  std::string working = "year=2024&month=March&day=5&timeslot=None&entryid=31" + lists;
  EXPECT_EQ(LoadNoteFormText(site, files, Accepted(ParseNoteView, working)), "Group day note");

  working = "year=2024&month=March&day=5&timeslot=40&entryid=32" + lists;
  EXPECT_EQ(LoadNoteFormText(site, files, Accepted(ParseNoteView, working)), "Group timed note");
}

TEST_F(ViewParserTest, DayViewLoadsEntriesAndNeighbours) {
  // A timed note of user 2 on 30 April 2024 at 09:00 and a day note.
  Site.WriteFile("diary/2/year2024.bin", [] {
    // The year file has half a byte per slot: 366 days * 96 slots / 2 = 17568 bytes.
    std::string bytes(17568, '\0');
    const int n = SlotIndex(91, 30, 36);
    // An even slot index uses the high half of its byte and an odd one the low half. Here n = (91
    // + 30 - 1) * 96 + 36 = 11556, so byte 5778 becomes 0x10.
    bytes[static_cast<size_t>(n / 2)] = static_cast<char>(n % 2 == 0 ? 0x10 : 0x01);
    return bytes;
  }());
  Site.WriteFile("diary/2/2024_" + std::to_string(SlotIndex(91, 30, 36)) + "_5.note", "Call");
  Site.WriteFile("diary/2/2024_day_" + std::to_string(91 + 29) + "_6.note", "Holiday");
  // The asker is user 1 and the request names no lists, so this file is what leads the page to
  // user 2's folder.
  WritePreferences("[View]\nusers=2\nrefresh=45\n");

  std::string working = "year=2024&month=April&day=30";
  const DayViewRequest request = Accepted(ParseDayView, working);
  EXPECT_EQ(request.ReloadQuery, working);  // the whole request, repeated by the reload line
  const DayPageModel view = LoadDayPage(site, files, request.Date, DayFrame(working));
  EXPECT_EQ(view.Frame.UserIdList.Text(), "2");
  EXPECT_EQ(view.Frame.GroupIdList.Text(), "0");
  EXPECT_EQ(view.Frame.Refresh, 45);
  ExpectDate(view.PreviousDay, "2024", "April", "29", 2024, 4, 29);
  ExpectDate(view.NextDay, "2024", "May", "1", 2024, 5, 1);
  // The sizes are asserted because the lines after them index into the vectors, and a plain
  // expectation would let the test run on past an empty one.
  ASSERT_EQ(view.Day.Times.size(), 1u);
  EXPECT_EQ(view.Day.Times[0].Slot, 36);
  ASSERT_EQ(view.Day.Times[0].Entries.size(), 1u);
  EXPECT_EQ(view.Day.Times[0].Entries[0].Kind, EntryKind::TimedNote);
  EXPECT_EQ(view.Day.Times[0].Entries[0].EntryId.Value, 5);
  EXPECT_EQ(view.Day.Times[0].Entries[0].Text, "Call");  // from user 2's folder
  // The year file marks only the timed slot, so the day note must be found without a mark there.
  ASSERT_EQ(view.Day.DayNotes.size(), 1u);
  EXPECT_EQ(view.Day.DayNotes[0].EntryId.Value, 6);
}

TEST_F(ViewParserTest, DayThirtyOneOfThirtyDayMonthSteps) {
  std::string working = "year=2024&month=April&day=31&useridlist=1&groupidlist=0";
  const DayViewRequest request = Accepted(ParseDayView, working);
  const DayPageModel view = LoadDayPage(site, files, request.Date, DayFrame(working));
  // The impossible date stays on the page as sent, while its neighbours are real dates: stepping
  // back gives 30 April and stepping forward 1 May.
  ExpectDate(view.Shown, "2024", "April", "31", 2024, 4, 31);
  ExpectDate(view.PreviousDay, "2024", "April", "30", 2024, 4, 30);
  ExpectDate(view.NextDay, "2024", "May", "1", 2024, 5, 1);
}

TEST_F(ViewParserTest, WeekViewBoundsLoadingAndTheRequestsDate) {
  // Thursday 7 March 2024: a day note of user 1.
  Site.WriteFile("diary/1/2024_day_" + std::to_string(60 + 6) + "_9.note", "Thursday note");
  std::string working = "year=2024&month=March&day=06&useridlist=1&groupidlist=0";  // a Wednesday
  const WeekViewRequest request = Accepted(ParseWeekView, working);
  const CalendarFrame frame =
      LoadCalendarFrame(site, files, asker, request.Lists, request.ReloadQuery, RequestKind::Week, today);
  const WeekPageModel view = LoadWeekPage(site, files, request.Date, frame);
  // Weeks run from Monday to Sunday, so Wednesday 6 March lies in 4 to 10 March. Seven days before
  // the 4th is 26 February, because 2024 is a leap year.
  ExpectDate(view.FirstDay, "2024", "March", "4", 2024, 3, 4);
  ExpectDate(view.LastDay, "2024", "March", "10", 2024, 3, 10);
  ExpectDate(view.PreviousWeek, "2024", "February", "26", 2024, 2, 26);
  ExpectDate(view.NextWeek, "2024", "March", "11", 2024, 3, 11);
  // The request's own date keeps its leading zero, "06"; computed dates are printed without one.
  ExpectDate(view.Shown, "2024", "March", "06", 2024, 3, 6);
  EXPECT_EQ(view.Frame.Refresh, 60);
  // Index 0 is Monday, so Thursday's note belongs at index 3 and the other six days must stay
  // empty.
  for (size_t day = 0; day < 7; ++day) {
    SCOPED_TRACE(day);
    EXPECT_EQ(view.Week.Days[day].DayNotes.size(), day == 3 ? 1u : 0u);
  }
  // The loop's check does not stop the test on failure, so the size is asserted again before the
  // element is read.
  ASSERT_EQ(view.Week.Days[3].DayNotes.size(), 1u);
  EXPECT_EQ(view.Week.Days[3].DayNotes[0].EntryId.Value, 9);
  EXPECT_EQ(view.Week.Days[3].DayNotes[0].Text, "Thursday note");
}

}  // namespace
