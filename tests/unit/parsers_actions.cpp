/*
 * Checks how the five action forms are parsed into change records or refused with an error page.
 * Tables of valid form pairs are altered with With and Without, encoded by Query, and passed to
 * Run for the refusal address, which is empty on success, or to Accepted for the record. The
 * fixture's kind and today take part in the parsing, so a test sets them before it parses. The
 * last tests carry an accepted change on through ReturnViewAfter into the day or week page shown
 * next.
 */
#include <gtest/gtest.h>

#include <functional>

#include "orvo/entries/EntryChanges.h"
#include "orvo/request/ActionParsers.h"
#include "orvo/request/CalendarLoad.h"
#include "orvo/request/ViewBuild.h"
#include "parsers_fixture.h"

using namespace parsers_test;

namespace {

// The new and the old date differ in year, month and day, so a parser that mixes them up fails the
// field checks.
const FormPairs Dates = {{"year", "2024"},    {"month", "March"},    {"day", "5"},
                      {"yearold", "2023"}, {"monthold", "April"}, {"dayold", "30"}};
// The six id lists all have different values for the same reason. The plus in "Team+lunch" is the
// form coding of a blank and arrives as "Team lunch".
const FormPairs Lists = {{"useridlist", "1,2"},      {"groupidlist", "0"},    {"useridlistold", "1"},
                      {"groupidlistold", "-7"},  {"entryidold", "None"},  {"entry", "Team+lunch"},
                      {"viewold", "Day"},        {"useridlistview", "2"}, {"groupidlistview", "-9"}};

// Keeps the order of the parts and any repeated names. The tables below call it while the file's
// constants are being set up, so Dates and Lists must stay defined above them.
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

// One row for each form, so that a rule common to the forms is tested by a single loop.
struct ActionSpec {
  const char* Name;
  // The parsers give different record types. RefusalPage turns each into a function of this one
  // type, which lets them share a table.
  std::string (*Parser)(const ParseInput&, std::string&);
  FormPairs Valid;  // every parameter, all required, in table order
};

// The valid start 9:40 and length of one hour come as typed parts and give slot 38 and 4 slots.
// The old start and length come as one slot number each, or None.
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
// The length here is a number of days, not of slots.
const FormPairs DailyPairs = Join({Dates, {{"duration", "3"}, {"durationold", "None"}}, Lists});
// Preferences have no date, which is why the date tests skip this form.
const FormPairs PreferencesPairs = {{"useridlistview", "1,2"}, {"groupidlistview", "-9"}, {"refreshrate", "30"}};

// The names are also keys: tests pick or skip a form by them. A changed name would let the cases
// for that form in InvalidNumbersGiveError004 pass without running.
std::vector<ActionSpec> Actions() {
  return {
      {"appointment", RefusalPage<ParseAppointmentAction>, AppointmentPairs},
      {"general note", RefusalPage<ParseGeneralNoteAction>, GeneralNotePairs},
      {"timed note", RefusalPage<ParseTimedNoteAction>, TimedNotePairs},
      {"daily", RefusalPage<ParseDailyAction>, DailyPairs},
      {"preferences", RefusalPage<ParsePreferencesAction>, PreferencesPairs},
  };
}

class ActionParserTest : public ParserTest {};

// The other tests change a pair or two of these tables, so their refusals mean something only
// while the unchanged tables are accepted.
TEST_F(ActionParserTest, ValidRequestsCreateTheirRecord) {
  for (const ActionSpec& action : Actions()) {
    SCOPED_TRACE(action.Name);
    EXPECT_EQ(Run(action.Parser, Query(action.Valid), true), "");
  }
}

TEST_F(ActionParserTest, EachMissingParameterGivesError005AndNoRecord) {
  for (const ActionSpec& action : Actions()) {
    // Takes the names from the valid table itself, so a parameter added there is tested as
    // required without further work.
    for (const std::string& name : Names(action.Valid)) {
      SCOPED_TRACE(std::string(action.Name) + " without " + name);
      EXPECT_EQ(Run(action.Parser, Query(Without(action.Valid, name)), false), "/diary/error005.htm");
    }
  }
}

TEST_F(ActionParserTest, MissingBeatsInvalid) {
  for (const ActionSpec& action : Actions()) {
    if (std::string(action.Name) == "preferences") continue;
    SCOPED_TRACE(action.Name);
    // The bad day comes early in the table and the missing parameter last. A parser that checked
    // values as it went would meet the day first and answer error004.
    const FormPairs pairs = Without(With(action.Valid, "day", "0"), "groupidlistview");
    EXPECT_EQ(Run(action.Parser, Query(pairs), false), "/diary/error005.htm");
  }
}

TEST_F(ActionParserTest, InvalidDatesGiveError004) {
  // Months are names in exact spelling, so "3" and "april" fail. Years run from 1 to 9999, and
  // "Current" is refused in each part of the old date.
  const FormPairs cases = {{"month", "3"},        {"day", "0"},          {"day", "32"},         {"day", "-1"},
                        {"year", "0"},         {"year", "10000"},     {"year", "x"},         {"monthold", "4"},
                        {"monthold", "Current"}, {"dayold", "Current"}, {"yearold", "Current"}, {"dayold", "32"},
                        {"yearold", "10000"},  {"dayold", ""},        {"monthold", "april"}};
  for (const ActionSpec& action : Actions()) {
    if (std::string(action.Name) == "preferences") continue;
    for (const auto& [name, value] : cases) {
      SCOPED_TRACE(std::string(action.Name) + ": " + name + "=" + value);
      EXPECT_EQ(Run(action.Parser, Query(With(action.Valid, name, value)), false), "/diary/error004.htm");
    }
  }
}

// "None" is accepted only for old values and only in this spelling. An old start must be a slot of
// the day, 0 to 95, so 96 and -2 are refused.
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
      // Making one side a string compares the texts; two char pointers would compare addresses.
      if (action.Name != std::string(c.Action)) continue;
      SCOPED_TRACE(std::string(c.Action) + ": " + c.Name + "=" + c.Value);
      EXPECT_EQ(Run(action.Parser, Query(With(action.Valid, c.Name, c.Value)), false), "/diary/error004.htm");
    }
  }
}

// The start is hours times 4 plus the full quarters of the minutes: 9:40 gives 36 + 2 = 38 and
// 23:59 gives 92 + 3 = 95. Minutes within a quarter are dropped, so 9:14 is still 36.
TEST_F(ActionParserTest, StartFromHoursAndMinutes) {
  struct Case {
    const char* Hours;
    const char* Minutes;
    int32_t Start;  // -1: error004
  };
  const Case cases[] = {
      // Hours of a day and minutes of an hour only: "-20" or "375" minutes are no time typed.
      {"9", "40", 38}, {"9", "0", 36},    {"9", "-20", -1}, {"9", "14", 36},  {"9", "15", 37},
      {"0", "0", 0},   {"23", "59", 95},  {"23", "60", -1}, {"24", "0", -1},  {"-1", "60", -1},
      {"-1", "0", -1}, {"0", "375", -1},  {"2147483647", "0", -1},           {"0", "2147483647", -1},
  };
  for (const Case& c : cases) {
    // Appointments and timed notes take the same two parameters and must agree on every case.
    for (const bool appointment : {false, true}) {
      SCOPED_TRACE(std::string(c.Hours) + ":" + c.Minutes);
      FormPairs pairs = With(With(appointment ? AppointmentPairs : TimedNotePairs, "timehours", c.Hours), "timeminutes",
                          c.Minutes);
      if (c.Start < 0) {
        const auto parser = appointment ? RefusalPage<ParseAppointmentAction> : RefusalPage<ParseTimedNoteAction>;
        EXPECT_EQ(Run(parser, Query(pairs), false), "/diary/error004.htm");
        continue;
      }
      // The two parsers return different records, so each is called in its own branch and only the
      // start, which has the same type in both, is kept.
      const TextNumber start = appointment ? Accepted(ParseAppointmentAction, Query(pairs)).Start
                                           : Accepted(ParseTimedNoteAction, Query(pairs)).Start;
      EXPECT_EQ(start.Value, c.Start);
      // The text is written from the computed slot, not from what was typed.
      EXPECT_EQ(start.Text, std::to_string(c.Start));
    }
  }
}

// The length is days times 96 plus hours times 4 plus full quarters: 1 day, 2:30 gives 96 + 8 + 2
// = 106. Ten minutes give 0 slots and are refused. The most is 366 days, 35136 slots, so one
// quarter more fails. 365 days and 24 hours would add up to the same, but 24 is no valid hour
// part.
TEST_F(ActionParserTest, DurationFromDaysHoursAndMinutes) {
  struct Case {
    const char* Days;
    const char* Hours;
    const char* Minutes;
    int32_t Duration;  // -1: error004
  };
  const Case cases[] = {
      // An added appointment lasts at least a quarter hour; negative parts and 24 hours or
      // 60 minutes are refused.
      {"1", "2", "30", 106},   {"0", "0", "0", -1},      {"0", "0", "10", -1},     {"0", "-3", "30", -1},
      {"0", "1", "14", 4},     {"0", "0", "-45", -1},    {"366", "0", "0", 35136}, {"366", "0", "15", -1},
      {"365", "23", "45", 35135}, {"365", "24", "0", -1}, {"-1", "0", "0", -1},    {"-1", "24", "60", -1},
      {"0", "0", "75", -1},    {"2147483647", "0", "0", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Days) + "d " + c.Hours + "h " + c.Minutes + "m");
    const FormPairs pairs = With(With(With(AppointmentPairs, "durationdays", c.Days), "durationhours", c.Hours),
                              "durationminutes", c.Minutes);
    if (c.Duration < 0) {
      EXPECT_EQ(Run(ParseAppointmentAction, Query(pairs), false), "/diary/error004.htm");
      continue;
    }
    const TextNumber duration = Accepted(ParseAppointmentAction, Query(pairs)).Duration;
    EXPECT_EQ(duration.Value, c.Duration);
    EXPECT_EQ(duration.Text, std::to_string(c.Duration));
  }
}

TEST_F(ActionParserTest, AppointmentRecordFields) {
  // A dollar sign marks a hexadecimal number: $1F is 31. The text keeps the form it was sent in,
  // as the checks of EntryIdOld show.
  const FormPairs pairs = With(With(With(AppointmentPairs, "startold", "36"), "durationold", "8"), "entryidold", "$1F");
  const AppointmentChange r = Accepted(ParseAppointmentAction, Query(pairs));
  ExpectDate(r.Date, "2024", "March", "5", 2024, 3, 5);
  ExpectDate(r.OldDate, "2023", "April", "30", 2023, 4, 30);
  EXPECT_EQ(r.StartOld.Text, "36");
  EXPECT_EQ(r.StartOld.Value, 36);
  EXPECT_EQ(r.DurationOld.Value, 8);
  EXPECT_EQ(r.EntryIdOld.Text, "$1F");
  EXPECT_EQ(r.EntryIdOld.Value, 31);
  EXPECT_EQ(r.UserIdList.Text(), "1,2");
  EXPECT_EQ(r.UserIdListOld.Text(), "1");
  EXPECT_EQ(r.UserIdListView.Text(), "2");
  EXPECT_EQ(r.GroupIdList.Text(), "0");
  EXPECT_EQ(r.GroupIdListOld.Text(), "-7");
  EXPECT_EQ(r.GroupIdListView.Text(), "-9");
  EXPECT_EQ(r.ViewOld, "Day");
  EXPECT_EQ(r.Entry, "Team lunch");
  // Left for the action.
  EXPECT_EQ(r.BaseId, 0);
  EXPECT_EQ(r.EntryId.Text, "");
}

// The text "None" stays beside the -1, so a page can repeat it as it was sent.
TEST_F(ActionParserTest, NoneGivesMinusOne) {
  const AppointmentChange r = Accepted(ParseAppointmentAction, Query(AppointmentPairs));
  EXPECT_EQ(r.StartOld.Value, -1);
  EXPECT_EQ(r.StartOld.Text, "None");
  EXPECT_EQ(r.DurationOld.Value, -1);
  EXPECT_EQ(r.EntryIdOld.Value, -1);
  EXPECT_EQ(r.EntryIdOld.Text, "None");
}

TEST_F(ActionParserTest, NewDateTakesCurrentOldDateDoesNot) {
  // Only the parts sent as "Current" come from this date. The year was sent as 2024, so the result
  // is 4 July 2024, not 2031.
  today = Date{2031, 7, 4};
  const FormPairs pairs = With(With(GeneralNotePairs, "month", "Current"), "day", "Current");
  const GeneralNoteChange r = Accepted(ParseGeneralNoteAction, Query(pairs));
  ExpectDate(r.Date, "2024", "July", "4", 2024, 7, 4);
  ExpectDate(r.OldDate, "2023", "April", "30", 2023, 4, 30);
}

TEST_F(ActionParserTest, DailyLengthInDaysAndKindFromTheEntryType) {
  Site.SetIni("ids", "LastEntry", "41");
  // The whole file is kept for comparison, so any write by the parser shows, not just a raised
  // LastEntry.
  const std::string before = Site.ReadFile("orvo.ini");
  for (RequestKind k : {RequestKind::AddDaily4, RequestKind::EditDaily5}) {
    kind = k;
    const DailyChange r = Accepted(ParseDailyAction, Query(DailyPairs));
    // The parser takes no entry id: the action does, under the write lock.
    EXPECT_EQ(r.BaseId, 0);
    EXPECT_EQ(Site.ReadFile("orvo.ini"), before);
    // The duration is taken as it is, in days, without a slot computation.
    EXPECT_EQ(r.Duration.Text, "3");
    EXPECT_EQ(r.Duration.Value, 3);
    EXPECT_EQ(r.DurationOld.Value, -1);
    // The form has no field for this; it follows from the request kind alone.
    EXPECT_EQ(r.Away, k == RequestKind::AddDaily4);
  }
}

// A last day counts inclusively from 5 March 2024: the same day gives 1, and 5 March 2025 gives
// 365 + 1 = 366. It replaces the duration of 3 in the table, while an empty last day leaves that 3
// in force.
TEST_F(ActionParserTest, DailyLengthOrLastDayMustGiveOneTo366Days) {
  const struct {
    const char* Name;
    const char* Value;
    const char* Days;  // nullptr: refused
  } cases[] = {{"duration", "1", "1"},         {"duration", "366", "366"},    {"duration", "0", nullptr},
               {"duration", "367", nullptr},   {"duration", "-1", nullptr},   {"duration", "x", nullptr},
               {"lastday", "2024-03-05", "1"}, {"lastday", "2025-03-05", "366"}, {"lastday", "2025-03-06", nullptr},
               {"lastday", "2024-03-04", nullptr}, {"lastday", "2024-02-30", nullptr}, {"lastday", "5.3.2024", nullptr},
               {"lastday", "", "3"}};
  kind = RequestKind::AddDaily4;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + "=" + c.Value);
    const std::string query = Query(With(DailyPairs, c.Name, c.Value));
    if (c.Days == nullptr) {
      EXPECT_EQ(Run(ParseDailyAction, query, false), "/diary/error004.htm");
    } else {
      EXPECT_EQ(Accepted(ParseDailyAction, query).Duration.Text, c.Days);
    }
  }
}

// A rate that cannot be read is no error here: it gives no value, which is different from a 0 that
// was really sent. Negative and hexadecimal numbers pass through.
TEST_F(ActionParserTest, PreferencesRefreshRate) {
  struct Case {
    const char* Rate;
    std::optional<int32_t> Refresh;  // none: the saved rate stays
  };
  for (const Case c : {Case{"30", 30}, Case{"0", 0}, Case{"", std::nullopt}, Case{"abc", std::nullopt},
                        Case{"-5", -5}, Case{"$10", 16}}) {
    SCOPED_TRACE(c.Rate);
    const PreferencesChange r = Accepted(ParsePreferencesAction, Query(With(PreferencesPairs, "refreshrate", c.Rate)));
    EXPECT_EQ(r.Refresh, c.Refresh);
    EXPECT_EQ(r.Users.Text(), "1,2");
    EXPECT_EQ(r.Groups.Text(), "-9");
  }
}

// The same form pairs are parsed three times, so the verb can come only from the kind set before.
TEST_F(ActionParserTest, TheKindGivesTheVerb) {
  const struct {
    RequestKind Kind;
    EntryVerb Verb;
  } cases[] = {{RequestKind::AddAppointment, EntryVerb::Add}, {RequestKind::EditAppointment, EntryVerb::Edit},
               {RequestKind::DeleteAppointment, EntryVerb::Delete}};
  for (const auto& c : cases) {
    kind = c.Kind;
    EXPECT_EQ(Accepted(ParseAppointmentAction, Query(AppointmentPairs)).Verb(), c.Verb) << static_cast<int32_t>(c.Kind);
  }
}

TEST_F(ActionParserTest, AnEntryOfNobodyIsRefusedUnlessDeleted) {
  // Neither "0" nor "x" names a user and the group list is empty, so nobody is left although the
  // user list has text.
  const FormPairs nobody = With(With(TimedNotePairs, "useridlist", "0,x"), "groupidlist", "");
  for (RequestKind k : {RequestKind::AddTimedNote, RequestKind::EditTimedNote}) {
    kind = k;
    EXPECT_EQ(Run(ParseTimedNoteAction, Query(nobody), false), "/diary/error008.htm") << static_cast<int32_t>(k);
  }
  // A delete is let through with the very same pairs.
  kind = RequestKind::DeleteTimedNote;
  EXPECT_EQ(Run(ParseTimedNoteAction, Query(nobody), true), "");
}

TEST_F(ActionParserTest, OnlyADeleteMayCarryNoLength) {
  // The delete query page sends zero lengths: a delete finds its entry by the old values.
  const FormPairs zero = With(With(With(AppointmentPairs, "durationdays", "0"), "durationhours", "0"), "durationminutes", "0");
  kind = RequestKind::DeleteAppointment;
  EXPECT_EQ(Accepted(ParseAppointmentAction, Query(zero)).Duration.Value, 0);
  // The same zero lengths are refused for the two kinds that would store the entry.
  for (RequestKind k : {RequestKind::AddAppointment, RequestKind::EditAppointment}) {
    kind = k;
    EXPECT_EQ(Run(ParseAppointmentAction, Query(zero), false), "/diary/error004.htm") << static_cast<int32_t>(k);
  }
}

// --- Return views ---

TEST_F(ActionParserTest, ReturnDayViewShowsViewListsAtNewDate) {
  // User 2 (of useridlistview) has a day note on the new date, 5 March 2024.
  Site.WriteFile("diary/2/2024_day_64_8.note", "Note of user 2");
  kind = RequestKind::EditDaily4;
  // The entry's own list is 1,2 and the view's is 2, so the page checks below show which of them
  // the return view takes. Group list "0" keeps groups out of the view.
  const ReturnToView back = ReturnViewAfter(Accepted(ParseDailyAction, Query(With(DailyPairs, "groupidlistview", "0"))));
  EXPECT_TRUE(back.Day);
  const DayPageModel view = LoadDayPage(
      site, files, back.Date, FrameOf({back.UserIdList, back.GroupIdList}, 20, "", RequestKind::EditDaily4, today));
  ExpectDate(view.Shown, "2024", "March", "5", 2024, 3, 5);
  ExpectDate(view.PreviousDay, "2024", "March", "4", 2024, 3, 4);
  ExpectDate(view.NextDay, "2024", "March", "6", 2024, 3, 6);
  EXPECT_EQ(view.Frame.UserIdList.Text(), "2");
  EXPECT_EQ(view.Frame.GroupIdList.Text(), "0");
  EXPECT_EQ(view.Frame.Refresh, 20);
  // The 64 in the note's file name is the day of the year counted from 0: 31 + 29 + 5 - 1. The 8
  // comes back as the entry id.
  ASSERT_EQ(view.Day.DayNotes.size(), 1u);
  EXPECT_EQ(view.Day.DayNotes[0].Text, "Note of user 2");  // from user 2's folder
  EXPECT_EQ(view.Day.DayNotes[0].EntryId.Value, 8);
}

TEST_F(ActionParserTest, ReturnWeekViewUnlessViewoldIsExactlyDay) {
  // "day" differs from "Day" only in its first letter and still leads to the week, as do an empty
  // text and the name of another view.
  for (const char* viewOld : {"Week", "day", "", "Month"}) {
    SCOPED_TRACE(viewOld);
    // Wednesday 6 March 2024.
    const FormPairs pairs = With(With(With(DailyPairs, "day", "06"), "viewold", viewOld), "groupidlistview", "0");
    const ReturnToView back = ReturnViewAfter(Accepted(ParseDailyAction, Query(pairs)));
    EXPECT_FALSE(back.Day);
    const WeekPageModel view = LoadWeekPage(
        site, files, back.Date, FrameOf({back.UserIdList, back.GroupIdList}, 60, "", RequestKind::EditDaily4, today));
    // Weeks run from Monday to Sunday, so Wednesday the 6th lies in the week of 4 to 10 March.
    ExpectDate(view.FirstDay, "2024", "March", "4", 2024, 3, 4);
    ExpectDate(view.LastDay, "2024", "March", "10", 2024, 3, 10);
    ExpectDate(view.PreviousWeek, "2024", "February", "26", 2024, 2, 26);
    ExpectDate(view.NextWeek, "2024", "March", "11", 2024, 3, 11);
    // The shown date keeps the "06" that was sent, while the computed dates around it are written
    // without a leading zero.
    ExpectDate(view.Shown, "2024", "March", "06", 2024, 3, 6);
    EXPECT_EQ(view.Frame.UserIdList.Text(), "2");
    EXPECT_EQ(view.Frame.GroupIdList.Text(), "0");
  }
}

}  // namespace
