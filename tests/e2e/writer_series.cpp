// Repeating appointments through the built program: a series add of each rule kind,
// its record, index and occurrences; bad rules; a series that clashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/Harness.h"
#include "writer_requests.h"

namespace {

using namespace writer_e2e;

// The repeat fields go at the end of an ordinary add, so a series differs from a single
// appointment by these fields alone. The sender stays user 1 whoever is in users, which is why the
// answers point to /diary/1/ even when another person's diary is written.
FormPairs SeriesRequest(const When& first, int duration, const std::string& users, const FormPairs& repeat) {
  FormPairs pairs = AppointmentRequest("Add_Appointment", first, duration, users);
  pairs.insert(pairs.end(), repeat.begin(), repeat.end());
  return pairs;
}

// gtest builds a new fixture object for each test, so each one starts with its own site and no
// entry id taken yet. The tests rely on this when they write ids out: the first id taken is 1, and
// a series takes one for itself before those of its occurrences.
class WriterSeries : public ::testing::Test {
 protected:
  AdminSite site;

  // The order of the calls does not matter to the ids, since each user's id is given. The names
  // are stored surname first, while the conflict page shows them turned round, as "Per Alm".
  void SetUp() override {
    site.CopySiteTemplates();
    site.AddUser(1, "Berg, Anna", "anna");
    site.AddUser(2, "Alm, Per", "per");
    site.AddUser(3, "Lund, Eva", "eva");
  }

  // Used in failure messages, so a missing file gives an empty string instead of a second failure.
  std::string ErrorCode() const {
    return site.Exists("diary/errorcode.txt") ? site.ReadFile("diary/errorcode.txt") : "";
  }

  // The whole output must equal the redirect, so any extra output fails too. ASSERT_EQ leaves only
  // this helper, not the calling test: after a wrong answer the test goes on, and its later
  // failures may just follow from this one.
  void Expect(const FormPairs& request, const std::string& page) {
    const RunResult result = site.Post(Query(request));
    ASSERT_EQ(result.Out, Location(page)) << Query(request) << "\n" << ErrorCode() << result.Err;
  }

  // Ends in a slash, so that a file name can be added directly.
  std::string Folder(int32_t id) const { return "diary/" + std::to_string(id) + "/"; }

  // The appointment files of a participant, in name order.
  std::vector<std::string> Appointments(int32_t id) const {
    // Name order is text order, not date order, because the slot index in the name has no leading
    // zeros. At 09:00, 5 January is slot 4 * 96 + 36 = 420 and 12 January is 11 * 96 + 36 = 1092,
    // and "1092" sorts before "420". This is why the expected lists below often end with 5
    // January.
    std::vector<std::string> names;
    for (const std::string& name : StoreFiles(site, id))
      if (name.ends_with(".appt")) names.push_back(name);
    return names;
  }
};

// Tuesday 5 January 2027, 09:00.
const When Jan5At9{2027, 1, 5, 36};

TEST_F(WriterSeries, WeeklyAddWritesEveryOccurrenceRecordAndIndex) {
  Expect(SeriesRequest(Jan5At9, 4, "1,2",
                       {{"repeat", "weekly"}, {"repeatdays", "2"}, {"repeatend", "count"}, {"repeatcount", "3"}}),
         "/diary/1/week.htm");
  // One id for the series, one for each occurrence, taken in one counter update.
  EXPECT_EQ(LastEntry(site), 4);
  // The id of the series names the file, and the occurrences take the ids after it. The time line
  // holds the start slot and the length in quarter hours: 36 is 09:00 and 4 is one hour.
  EXPECT_EQ(site.ReadFile("diary/series_1.series"),
            "series 1\n"
            "rule FREQ=WEEKLY;BYDAY=TU;WKST=MO;FROM=20270105;COUNT=3\n"
            "time 36 4\n"
            "state complete\n"
            "occurrence 2 20270105\n"
            "occurrence 3 20270112\n"
            "occurrence 4 20270119\n");
  // The index holds three numbers for a run of entries: first entry id, last entry id, series id.
  // Here entries 2 to 4 belong to series 1.
  EXPECT_EQ(site.ReadFile("diary/series.index"), EncodeIds({2, 4, 1}));
  const When dates[] = {{2027, 1, 5, 36}, {2027, 1, 12, 36}, {2027, 1, 19, 36}};
  for (int32_t id : {1, 2}) {
    SCOPED_TRACE(id);
    const std::string year = site.ReadFile(Folder(id) + "year2027.bin");
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(site.ReadFile(Folder(id) + AppointmentName(dates[i], 2 + i)), "Meeting");
      const int n = SlotIndex(1, dates[i].Day, 36);
      // The first slot carries 0xC and the slots after it 0x4, so two appointments that touch can
      // still be told apart. The end is exclusive: slot n + 4, 10:00, must stay 0 or the next hour
      // would look taken.
      EXPECT_EQ(Nibble(year, n), 0xC);
      for (int k = 1; k < 4; ++k) EXPECT_EQ(Nibble(year, n + k), 0x4);
      EXPECT_EQ(Nibble(year, n + 4), 0);
    }
    // Guards against extra occurrences, which the checks by name above would not notice.
    EXPECT_EQ(Appointments(id).size(), 3u);
  }
  for (int32_t entry : {2, 3, 4}) EXPECT_EQ(site.ReadFile("diary/entry_" + std::to_string(entry) + ".data"), EncodeIds({1, 2}));
  // Id 1 is the series itself, which has no participants of its own; they are kept with each
  // occurrence.
  EXPECT_FALSE(site.Exists("diary/entry_1.data"));
}

// Runs one add for each rule and compares the file names it leaves, which hold both the dates and
// the ids. The cases share one site, so the ids keep growing from case to case.
TEST_F(WriterSeries, EachRuleKindStoresItsDates) {
  struct Case {
    const char* Name;
    When First;
    FormPairs Repeat;
    std::vector<std::string> Dates;  // YYYY_slotindex of each occurrence, in order
  };
  // Slot 36 is fixed here, so every case has to start at 09:00 for its names to match.
  auto at = [](int year, int month, int day) { return std::to_string(year) + "_" + std::to_string(SlotIndex(month, day, 36)); };
  // In the second case the weeks run from Monday. The start, Wednesday 6 January, lies in the week
  // of the 4th, whose Monday is already past; the week of the 11th is skipped; the week of the
  // 18th gives Monday 18 and Wednesday 20, as the end date itself still counts.
  const Case cases[] = {
      {"working days", {2027, 1, 7, 36}, {{"repeat", "workingdays"}, {"repeatend", "count"}, {"repeatcount", "3"}},
       {at(2027, 1, 7), at(2027, 1, 8), at(2027, 1, 11)}},
      {"every second week", {2027, 1, 6, 36},
       {{"repeat", "weekly"}, {"repeatevery", "2"}, {"repeatdays", "1,3"}, {"repeatend", "date"}, {"repeatuntil", "2027-01-20"}},
       {at(2027, 1, 6), at(2027, 1, 18), at(2027, 1, 20)}},
      {"the 31st skips shorter months", {2027, 1, 31, 36},
       {{"repeat", "monthly"}, {"repeatend", "count"}, {"repeatcount", "3"}},
       {at(2027, 1, 31), at(2027, 3, 31), at(2027, 5, 31)}},
      {"second Tuesday", {2027, 1, 12, 36},
       {{"repeat", "monthlyweekday"}, {"repeatend", "count"}, {"repeatcount", "2"}},
       {at(2027, 1, 12), at(2027, 2, 9)}},
      {"last Friday", {2027, 1, 29, 36},
       {{"repeat", "monthlylastweekday"}, {"repeatend", "count"}, {"repeatcount", "2"}},
       {at(2027, 1, 29), at(2027, 2, 26)}},
      {"29 February only in leap years", {2028, 2, 29, 36},
       {{"repeat", "yearly"}, {"repeatend", "date"}, {"repeatuntil", "2029-12-31"}},
       {at(2028, 2, 29)}},
  };
  int32_t user = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // LastEntry gives -1 while orvo.ini has no counter, which here means that no id is taken. The
    // first case therefore starts from 0: series 1, occurrences from 2.
    const int before = LastEntry(site) < 0 ? 0 : LastEntry(site);
    Expect(SeriesRequest(c.First, 4, std::to_string(user), c.Repeat), "/diary/1/week.htm");
    std::vector<std::string> expected;
    for (size_t i = 0; i < c.Dates.size(); ++i)
      expected.push_back(c.Dates[i] + "_" + std::to_string(before + 2 + static_cast<int>(i)) + ".appt");
    // Dates are listed in time order, but Appointments returns text order. For the 31st the slots
    // are 2916, 8676 and 14532, and as text "14532" comes first.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Appointments(user), expected);
    // One id for the series and one for each occurrence, with no gap for dates the rule skips,
    // such as 31 February.
    EXPECT_EQ(LastEntry(site), before + 1 + static_cast<int>(c.Dates.size()));
    // Each case in a diary of its own; three users take turns, so clear between.
    for (const std::string& name : StoreFiles(site, user)) std::filesystem::remove(site.Root + Folder(user) + name);
  }
}

// All cases run on one site, and the store is checked once at the end: a single case that wrote
// something or took an id would show there.
TEST_F(WriterSeries, BadRulesEndOnTheInvalidValuePageWithNothingWritten) {
  // The limits are tested just past their edge: 501 occurrences against 500, and an end on 6
  // January 2029, one day more than two years after the start on 5 January 2027.
  const std::pair<const char*, FormPairs> cases[] = {
      {"unknown rule", {{"repeat", "fortnightly"}, {"repeatend", "count"}, {"repeatcount", "3"}}},
      {"zero count", {{"repeat", "weekly"}, {"repeatdays", "2"}, {"repeatend", "count"}, {"repeatcount", "0"}}},
      {"negative count", {{"repeat", "weekly"}, {"repeatdays", "2"}, {"repeatend", "count"}, {"repeatcount", "-2"}}},
      {"no weekday", {{"repeat", "weekly"}, {"repeatdays", ""}, {"repeatend", "count"}, {"repeatcount", "3"}}},
      {"end before start", {{"repeat", "weekly"}, {"repeatdays", "2"}, {"repeatend", "date"}, {"repeatuntil", "2026-12-01"}}},
      {"over 500", {{"repeat", "workingdays"}, {"repeatend", "count"}, {"repeatcount", "501"}}},
      {"over two years", {{"repeat", "weekly"}, {"repeatdays", "2"}, {"repeatend", "date"}, {"repeatuntil", "2029-01-06"}}},
      {"no end", {{"repeat", "weekly"}, {"repeatdays", "2"}}},
      {"zero interval", {{"repeat", "weekly"}, {"repeatevery", "0"}, {"repeatdays", "2"}, {"repeatend", "count"}, {"repeatcount", "3"}}},
  };
  for (const auto& [name, repeat] : cases) {
    SCOPED_TRACE(name);
    Expect(SeriesRequest(Jan5At9, 4, "1", repeat), "/diary/error004.htm");
  }
  // A first date that does not exist.
  FormPairs impossible = SeriesRequest(Jan5At9, 4, "1", {{"repeat", "monthly"}, {"repeatend", "count"}, {"repeatcount", "3"}});
  // The month travels as its English name, not as a number. Both fields change together to give 30
  // February.
  impossible = With(With(impossible, "month", "February"), "day", "30");
  Expect(impossible, "/diary/error004.htm");
  // -1 means that the counter was never written, so a rule is refused before any id is taken.
  EXPECT_EQ(LastEntry(site), -1);
  EXPECT_TRUE(StoreFiles(site, 1).empty());
  EXPECT_FALSE(site.Exists("diary/series.index"));
}

// A single clashing date stops the whole series, also for Anna, who is free on all three. The page
// then offers to save it without that date.
TEST_F(WriterSeries, AClashWritesNothingListsEachDateAndCanBeSavedWithoutIt) {
  // A short template with bars between the fields lets the test check what the program fills in,
  // apart from the layout of the real page.
  site.WriteTemplate("seriesconflicttemplate.htm", "***CLASH_COUNT***|***CLASH_DATES***|***SERIES_CLASHES***|***SAVE_WITHOUT_FIELDS***\n");
  // Per already has an appointment on the second Tuesday.
  Expect(AppointmentRequest("Add_Appointment", {2027, 1, 12, 38}, 4, "2"), "/diary/1/week.htm");
  // Per is taken from 09:30 to 10:30, slots 38 to 41. The series wants slots 36 to 39, so the two
  // share slots 38 and 39 on 12 January.
  const FormPairs series = SeriesRequest(
      Jan5At9, 4, "1,2", {{"repeat", "weekly"}, {"repeatdays", "2"}, {"repeatend", "count"}, {"repeatcount", "3"}});
  Expect(series, "/diary/1/seriesconflict.htm");
  const std::string page = site.ReadFile("diary/1/seriesconflict.htm");
  EXPECT_EQ(page.substr(0, 9), "1|1 date|");
  EXPECT_NE(page.find("Tuesday 12 January 2027"), std::string::npos) << page;
  EXPECT_NE(page.find("Per Alm</B> has an appointment at 09:30"), std::string::npos) << page;
  EXPECT_NE(page.find("name=\"leaveout\" value=\"20270112\""), std::string::npos) << page;
  // The one id taken is that of Per's own appointment; the refused series used none.
  EXPECT_EQ(LastEntry(site), 1);
  EXPECT_FALSE(site.Exists("diary/series.index"));
  EXPECT_EQ(Appointments(1).size(), 0u);

  // The same form is posted again with the date from the page's leaveout field. The series takes
  // id 2 and its two occurrences 3 and 4, so the date left out uses no id.
  Expect(With(series, "leaveout", "20270112"), "/diary/1/week.htm");
  EXPECT_EQ(LastEntry(site), 4);
  EXPECT_EQ(Appointments(1), (std::vector<std::string>{AppointmentName({2027, 1, 19, 36}, 4),
                                                      AppointmentName(Jan5At9, 3)}));
  // The two lines must follow each other directly, so a line for 12 January between them would
  // fail the test.
  EXPECT_NE(site.ReadFile("diary/series_2.series").find("occurrence 3 20270105\noccurrence 4 20270119\n"),
            std::string::npos);
}

// The move choices: starts on the series' own minute, free on every date for everyone;
// the form's fields with the chosen hour store the whole series there.
TEST_F(WriterSeries, AClashOffersStartsFreeOnEveryDateAndMovingStoresTheSeriesThere) {
  site.WriteTemplate("seriesconflicttemplate.htm", "***SERIES_MOVES***|***MOVE_DISABLED***|***MOVE_FIELDS***\n");
  // 09:30-10:30 on the second Tuesday for Per, 08:00-09:00 on the third for Anna.
  Expect(AppointmentRequest("Add_Appointment", {2027, 1, 12, 38}, 4, "2"), "/diary/1/week.htm");
  Expect(AppointmentRequest("Add_Appointment", {2027, 1, 19, 32}, 4, "1"), "/diary/1/week.htm");
  const FormPairs series = SeriesRequest(
      Jan5At9, 4, "1,2", {{"repeat", "weekly"}, {"repeatdays", "2"}, {"repeatend", "count"}, {"repeatcount", "3"}});
  Expect(series, "/diary/1/seriesconflict.htm");
  const std::string page = site.ReadFile("diary/1/seriesconflict.htm");
  const std::string choice = "name=\"timehours\" value=\"";
  std::vector<std::string> hours;
  // Collects the hour of each choice in page order: the text from the end of the marker up to the
  // next quote.
  for (size_t at = page.find(choice); at != std::string::npos; at = page.find(choice, at + 1)) {
    const size_t value = at + choice.size();
    hours.push_back(page.substr(value, page.find('"', value) - value));
  }
  // Not 08:00 (Anna), 09:00 (its own start), 10:00 (Per); 17:00 still ends by 18:00.
  EXPECT_EQ(hours, (std::vector<std::string>{"11", "12", "13", "14", "15", "16", "17"})) << page;
  EXPECT_NE(page.find("> 11:00 - 12:00</label>"), std::string::npos) << page;
  // The disabled field stands between two bars in the template, so two bars side by side mean that
  // it was left empty.
  EXPECT_NE(page.find("||"), std::string::npos) << "the move button is enabled";
  EXPECT_NE(page.find("name=\"timeminutes\" value=\"0\""), std::string::npos) << page;
  // Leaveout is sent empty, because a move is meant to keep every date of the series.
  EXPECT_NE(page.find("name=\"leaveout\" value=\"\""), std::string::npos) << page;
  EXPECT_NE(page.find("name=\"repeatcount\" value=\"3\""), std::string::npos) << page;
  EXPECT_EQ(LastEntry(site), 2);

  // 13:00 is slot 13 * 4 = 52. The two single appointments hold ids 1 and 2, so the series becomes
  // 3 and its occurrences 4, 5 and 6.
  Expect(With(series, "timehours", "13"), "/diary/1/week.htm");
  EXPECT_EQ(Appointments(2), (std::vector<std::string>{AppointmentName({2027, 1, 12, 38}, 1),
                                                      AppointmentName({2027, 1, 12, 52}, 5),
                                                      AppointmentName({2027, 1, 19, 52}, 6),
                                                      AppointmentName({2027, 1, 5, 52}, 4)}));
}

TEST_F(WriterSeries, AClashWithNoFreeStartDisablesTheMoveForm) {
  // Without the move fields in the template, a radio button on the page can come only from the
  // list of moves.
  site.WriteTemplate("seriesconflicttemplate.htm", "***SERIES_MOVES***|***MOVE_DISABLED***|\n");
  // Per is taken all of the second Tuesday's working hours.
  Expect(AppointmentRequest("Add_Appointment", {2027, 1, 12, 32}, 40, "2"), "/diary/1/week.htm");
  // Per's 40 slots from slot 32 cover 08:00 to 18:00. A start has to be free on every date, so
  // this one full day rules out all of them, although the other two Tuesdays are empty.
  Expect(SeriesRequest(Jan5At9, 4, "1,2",
                       {{"repeat", "weekly"}, {"repeatdays", "2"}, {"repeatend", "count"}, {"repeatcount", "3"}}),
         "/diary/1/seriesconflict.htm");
  const std::string page = site.ReadFile("diary/1/seriesconflict.htm");
  EXPECT_EQ(page.find("type=\"radio\""), std::string::npos) << page;
  EXPECT_NE(page.find("No time of day is free for everyone on every date within working hours.</p>|disabled|"),
            std::string::npos)
      << page;
}

}  // namespace

namespace {

using namespace writer_e2e;

// A weekly series of four for Anna and Per (series 1, occurrences 2..5 on the Tuesdays
// from 5 January 2027), then one change or delete of its third occurrence.
class SeriesScopes : public WriterSeries {
 protected:
  // The old place of the occurrence under test, entry 4. A request that moves it gives the new
  // place separately.
  const When Third{2027, 1, 19, 36};

  // The base SetUp has to run first, since the series needs its users. Afterwards ids 1 to 5 are
  // taken, so the next id a test sees is 6.
  void SetUp() override {
    WriterSeries::SetUp();
    Expect(SeriesRequest(Jan5At9, 4, "1,2",
                         {{"repeat", "weekly"}, {"repeatdays", "2"}, {"repeatend", "count"}, {"repeatcount", "4"}}),
           "/diary/1/week.htm");
  }

  // A form opened on the third occurrence: the old values always name entry 4 at its first place,
  // while when is the place asked for. For a delete both are the same.
  FormPairs OnThird(const std::string& action, const When& when, const std::string& scope) {
    FormPairs pairs = WithOld(AppointmentRequest(action, when, 4, "1,2"), Third, 4, 4, "1,2");
    pairs.push_back({"seriesscope", scope});
    pairs.push_back({"seriesid", "1"});
    return pairs;
  }

  std::string Record() const { return site.ReadFile("diary/series_1.series"); }
};

TEST_F(SeriesScopes, DeleteOnlyThisOneLeavesTheOthers) {
  Expect(OnThird("Delete_Appointment", Third, "this"), "/diary/1/week.htm");
  EXPECT_EQ(Appointments(2), (std::vector<std::string>{AppointmentName({2027, 1, 12, 36}, 3),
                                                      AppointmentName({2027, 1, 26, 36}, 5),
                                                      AppointmentName(Jan5At9, 2)}));
  // The rule still says COUNT=4 after the delete. What is left of the series is told by the
  // occurrence lines, not by counting from the rule.
  EXPECT_EQ(Record(),
            "series 1\nrule FREQ=WEEKLY;BYDAY=TU;WKST=MO;FROM=20270105;COUNT=4\ntime 36 4\nstate complete\n"
            "occurrence 2 20270105\noccurrence 3 20270112\noccurrence 5 20270126\n");
  EXPECT_FALSE(site.Exists("diary/entry_4.data"));
  EXPECT_EQ(Nibble(site.ReadFile("diary/1/year2027.bin"), SlotIndex(1, 19, 36)), 0);
}

TEST_F(SeriesScopes, DeleteThisAndTheFollowingEndsTheSeriesTheDayBefore) {
  Expect(OnThird("Delete_Appointment", Third, "following"), "/diary/1/week.htm");
  for (int32_t id : {1, 2})
    EXPECT_EQ(Appointments(id), (std::vector<std::string>{AppointmentName({2027, 1, 12, 36}, 3),
                                                         AppointmentName(Jan5At9, 2)}));
  // COUNT=4 no longer fits, so the rule now ends by date: UNTIL is 18 January, the day before the
  // occurrence the form was opened on.
  EXPECT_EQ(Record(),
            "series 1\nrule FREQ=WEEKLY;BYDAY=TU;WKST=MO;FROM=20270105;UNTIL=20270118\ntime 36 4\nstate complete\n"
            "occurrence 2 20270105\noccurrence 3 20270112\n");
  for (int entry : {4, 5}) EXPECT_FALSE(site.Exists("diary/entry_" + std::to_string(entry) + ".data"));
}

TEST_F(SeriesScopes, DeleteTheWholeSeriesRemovesRecordAndIndex) {
  Expect(OnThird("Delete_Appointment", Third, "all"), "/diary/1/week.htm");
  for (int32_t id : {1, 2}) EXPECT_TRUE(Appointments(id).empty());
  EXPECT_FALSE(site.Exists("diary/series_1.series"));
  // The index file stays, with nothing in it.
  EXPECT_EQ(site.ReadFile("diary/series.index"), "");
  // A year file has 366 days of 96 slots, two slots to a byte: 366 * 96 / 2 = 17568. Every mark
  // must be cleared, while the file keeps its length.
  EXPECT_EQ(site.ReadFile("diary/1/year2027.bin"), std::string(17568, '\0'));
}

TEST_F(SeriesScopes, MovingOnlyThisOneDetachesItButKeepsItInTheSeries) {
  const When moved{2027, 1, 20, 40};
  Expect(OnThird("Edit_Appointment", moved, "this"), "/diary/1/week.htm");
  EXPECT_TRUE(site.Exists("diary/1/" + AppointmentName(moved, 6)));
  EXPECT_FALSE(site.Exists("diary/1/" + AppointmentName(Third, 4)));
  // The moved line holds the new entry id, the date the rule gave, the new date and the new start
  // slot; 40 is 10:00. It keeps its place in the order of the original dates.
  EXPECT_NE(Record().find("occurrence 3 20270112\nmoved 6 20270119 20270120 40\noccurrence 5 20270126\n"),
            std::string::npos)
      << Record();
  // Entries 2 to 5 still point to series 1, and the new id gets a run of its own, 6 to 6, pointing
  // to the same series.
  EXPECT_EQ(site.ReadFile("diary/series.index"), EncodeIds({2, 5, 1, 6, 6, 1}));
  // The moved one is still in the series: deleting the whole series takes it too.
  FormPairs all = WithOld(AppointmentRequest("Delete_Appointment", moved, 4, "1,2"), moved, 4, 6, "1,2");
  // Unlike the forms from OnThird, this one names no series, so entry 6 alone has to lead to it.
  all.push_back({"seriesscope", "all"});
  Expect(all, "/diary/1/week.htm");
  for (int32_t id : {1, 2}) EXPECT_TRUE(Appointments(id).empty());
}

TEST_F(SeriesScopes, ChangingThisAndTheFollowingSplitsTheSeries) {
  // From the third on, an hour later.
  Expect(OnThird("Edit_Appointment", {2027, 1, 19, 40}, "following"), "/diary/1/week.htm");
  EXPECT_NE(Record().find("UNTIL=20270118"), std::string::npos) << Record();
  // The new series takes id 6, its two occurrences 7 and 8.
  EXPECT_EQ(site.ReadFile("diary/series_6.series"),
            "series 6\nrule FREQ=WEEKLY;BYDAY=TU;WKST=MO;FROM=20270119;COUNT=2\ntime 40 4\nstate complete\n"
            "occurrence 7 20270119\noccurrence 8 20270126\n");
  EXPECT_EQ(Appointments(1), (std::vector<std::string>{AppointmentName({2027, 1, 12, 36}, 3),
                                                      AppointmentName({2027, 1, 19, 40}, 7),
                                                      AppointmentName({2027, 1, 26, 40}, 8),
                                                      AppointmentName(Jan5At9, 2)}));
}

TEST_F(SeriesScopes, ChangingTheWholeSeriesMovesEveryOccurrence) {
  // Every occurrence a day later, on Wednesdays: the old ones do not count as clashes.
  Expect(OnThird("Edit_Appointment", {2027, 1, 20, 36}, "all"), "/diary/1/week.htm");
  EXPECT_FALSE(site.Exists("diary/series_1.series"));
  // The change is carried over as a shift: the form moves the 19th to the 20th, so the first date
  // goes from the 5th to the 6th and the weekday from TU to WE. The series is written anew with
  // fresh ids, 6 for itself and 7 to 10 for its occurrences.
  EXPECT_EQ(site.ReadFile("diary/series_6.series"),
            "series 6\nrule FREQ=WEEKLY;BYDAY=WE;WKST=MO;FROM=20270106;COUNT=4\ntime 36 4\nstate complete\n"
            "occurrence 7 20270106\noccurrence 8 20270113\noccurrence 9 20270120\noccurrence 10 20270127\n");
  EXPECT_EQ(Appointments(2).size(), 4u);
}

TEST_F(SeriesScopes, AStaleFormGetsError007AndChangesNothing) {
  Expect(OnThird("Delete_Appointment", Third, "this"), "/diary/1/week.htm");
  const std::string record = Record();
  // Entry 4 is gone after the first delete. Even the wider scopes are refused, although the series
  // and its other occurrences still exist.
  for (const char* scope : {"this", "following", "all"}) {
    SCOPED_TRACE(scope);
    Expect(OnThird("Delete_Appointment", Third, scope), "/diary/error007.htm");
    Expect(OnThird("Edit_Appointment", {2027, 1, 19, 40}, scope), "/diary/error007.htm");
  }
  // A form naming another series.
  FormPairs other = With(OnThird("Delete_Appointment", {2027, 1, 12, 36}, "all"), "entryidold", "3");
  Expect(With(other, "seriesid", "9"), "/diary/error007.htm");
  EXPECT_EQ(Record(), record);
  // Occurrences 2, 3 and 5 are still there.
  EXPECT_EQ(Appointments(1).size(), 3u);
}

}  // namespace

namespace {

using namespace writer_e2e;

// The single appointment takes id 1, the series 2, and its occurrences on 5 and 19 January ids 3
// and 4. The single one is there to show that the mark is not put on every appointment.
TEST_F(WriterSeries, DayWeekAndMonthMarkOccurrencesAndTheEditFormShowsTheRule) {
  Expect(AppointmentRequest("Add_Appointment", {2027, 1, 6, 40}, 4, "1"), "/diary/1/week.htm");
  EXPECT_EQ(site.ReadFile("diary/1/week.htm").find("repeat-mark"), std::string::npos);
  Expect(SeriesRequest(Jan5At9, 4, "1",
                       {{"repeat", "weekly"}, {"repeatevery", "2"}, {"repeatdays", "2"}, {"repeatend", "date"},
                        {"repeatuntil", "2027-06-30"}}),
         "/diary/1/week.htm");
  // Counts the label of the mark, which stands once for each marked appointment on a page.
  auto count = [](const std::string& page) {
    size_t n = 0;
    for (size_t at = page.find("aria-label=\"Repeats\""); at != std::string::npos; at = page.find("aria-label=\"Repeats\"", at + 1)) ++n;
    return n;
  };
  // The week of 5 January shows two appointments, and one of them repeats.
  EXPECT_EQ(count(site.ReadFile("diary/1/week.htm")), 1u);
  ASSERT_EQ(site.Get("view=Month&userid=1&year=2027&month=January&day=1&useridlist=1&groupidlist=0").Out,
            Location("/diary/1/month.htm"));
  // 5 and 19 January; the single appointment on the 6th has no mark.
  EXPECT_EQ(count(site.ReadFile("diary/1/month.htm")), 2u);
  ASSERT_EQ(site.Get("view=Day&userid=1&year=2027&month=January&day=19&useridlist=1&groupidlist=0").Out,
            Location("/diary/1/day.htm"));
  EXPECT_EQ(count(site.ReadFile("diary/1/day.htm")), 1u);
  ASSERT_EQ(site.Get("view=Edit_Appointment&userid=1&year=2027&month=January&day=19&timeslot=36&duration=4"
                     "&entryid=4&useridlist=1&groupidlist=0&viewold=Week&useridlistview=1&groupidlistview=0")
                .Out,
            Location("/diary/1/appointment.htm"));
  const std::string form = site.ReadFile("diary/1/appointment.htm");
  EXPECT_NE(form.find("Repeats every second Tuesday until 30 June 2027"), std::string::npos);
  EXPECT_NE(form.find("name=\"seriesid\" value=\"2\""), std::string::npos);
}

}  // namespace

namespace {

using namespace writer_e2e;

const std::string Expander = std::string(SITE_SOURCE_DIR) + "/../tests/e2e/ical_expand.py";
const std::string KhalLister = std::string(SITE_SOURCE_DIR) + "/../tests/e2e/khal_expand.py";

// What a calendar client shows from Anna's feed in January and February 2027:
// icalendar with recurring_ical_events, and khal, must show the same.
std::string Expanded(AdminSite& site) {
  // The feed is the answer's body, after its header lines.
  const RunResult result = site.Get("view=Feed&userid=1&useridlist=1&groupidlist=0");
  const size_t body = result.Out.find("\r\n\r\n");
  EXPECT_NE(body, std::string::npos) << result.Out << result.Err;
  // The four bytes of the blank line are skipped. Without the check for npos, npos + 4 would wrap
  // round to 3 and the feed would start inside the headers; an empty file is written instead.
  site.WriteFile("feed.ics", body == std::string::npos ? "" : result.Out.substr(body + 4));
  const std::string feed = site.Root + "feed.ics";
  const RunResult expanded = RunProgram("/usr/bin/python3", {Expander, feed, "2027-01-01", "2027-03-01"}, {}, "");
  EXPECT_EQ(expanded.Status, 0) << expanded.Err;
  const RunResult khal = RunProgram("/usr/bin/python3", {KhalLister, feed, "2027-01-01", "2027-03-01"},
                                    {{"PATH", "/usr/bin:/bin"}}, "");
  EXPECT_EQ(khal.Status, 0) << khal.Err;
  // khal names no weekday; the rest of each line is the same.
  std::string withoutWeekdays;
  // Characters 10 to 13 are cut out of each line, so "2027-01-05 Tue 09:00-10:00 Meeting" becomes
  // "2027-01-05 09:00-10:00 Meeting". This needs a newline after every line, the last one too, and
  // at least 14 characters in each, or substr throws.
  for (size_t at = 0; at < expanded.Out.size();) {
    const size_t end = expanded.Out.find('\n', at);
    const std::string line = expanded.Out.substr(at, end - at);
    withoutWeekdays += line.substr(0, 10) + line.substr(14) + "\n";
    at = end + 1;
  }
  EXPECT_EQ(khal.Out, withoutWeekdays) << "khal differs";
  // The form with weekdays is returned, so the tests check these as well.
  return expanded.Out;
}

TEST_F(SeriesScopes, TheFeedRepeatsOneEventThatExpandsToExactlyTheStoredOccurrences) {
  site.SetIni("site", "TimeZone", "Europe/Berlin");
  EXPECT_EQ(Expanded(site),
            "2027-01-05 Tue 09:00-10:00 Meeting\n"
            "2027-01-12 Tue 09:00-10:00 Meeting\n"
            "2027-01-19 Tue 09:00-10:00 Meeting\n"
            "2027-01-26 Tue 09:00-10:00 Meeting\n");
  const std::string feed = site.ReadFile("feed.ics");
  // The stored rule counts to 4, but the feed gives the end as the start of the last occurrence in
  // UTC: 09:00 in Berlin in January is 08:00Z.
  EXPECT_NE(feed.find("RRULE:FREQ=WEEKLY;BYDAY=TU;WKST=MO;UNTIL=20270126T080000Z\r\n"), std::string::npos) << feed;

  // The second deleted, the third moved to Wednesday 10:00 with its own text.
  FormPairs second = WithOld(AppointmentRequest("Delete_Appointment", {2027, 1, 12, 36}, 4, "1,2"),
                             {2027, 1, 12, 36}, 4, 3, "1,2");
  // This form names neither a scope nor a series, and it removes just the one occurrence.
  Expect(second, "/diary/1/week.htm");
  Expect(With(OnThird("Edit_Appointment", {2027, 1, 20, 40}, "this"), "entry", "Moved"), "/diary/1/week.htm");
  EXPECT_EQ(Expanded(site),
            "2027-01-05 Tue 09:00-10:00 Meeting\n"
            "2027-01-20 Wed 10:00-11:00 Moved\n"
            "2027-01-26 Tue 09:00-10:00 Meeting\n");
  const std::string changed = site.ReadFile("feed.ics");
  // The deleted date is left out of the repeating event by its local start, 12 January 09:00.
  EXPECT_NE(changed.find("EXDATE;TZID=Europe/Berlin:20270112T090000\r\n"), std::string::npos) << changed;
  // The moved occurrence is tied to the start it replaces, the 19th at 09:00, not to its new time.
  // Without that a client would show both.
  EXPECT_NE(changed.find("RECURRENCE-ID;TZID=Europe/Berlin:20270119T090000\r\n"), std::string::npos) << changed;

  // This and the following from the last one, an hour later: two events, each expanding to its part.
  FormPairs last = WithOld(AppointmentRequest("Edit_Appointment", {2027, 1, 26, 40}, 4, "1,2"), {2027, 1, 26, 36}, 4,
                           5, "1,2");
  last.push_back({"seriesscope", "following"});
  Expect(last, "/diary/1/week.htm");
  EXPECT_EQ(Expanded(site),
            "2027-01-05 Tue 09:00-10:00 Meeting\n"
            "2027-01-20 Wed 10:00-11:00 Moved\n"
            "2027-01-26 Tue 10:00-11:00 Meeting\n");
}

}  // namespace
