// Away and all-day spans through the built program: the files one span makes, edits and
// deletes with their marks, refusals that write nothing, the pages that show spans, the
// conflict check and free times that count away days, and the feed read back by icalendar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/Harness.h"
#include "writer_requests.h"

namespace {

using namespace writer_e2e;

const std::string Dumper = std::string(SITE_SOURCE_DIR) + "/../tests/e2e/ical_dump.py";

// A daily-form action: entry type 4 (away) or 5 (all day), a first day and a length in days.
FormPairs SpanRequest(const std::string& action, int type, const When& first, int days, const std::string& users,
                      const std::string& groups = "0") {
  FormPairs pairs{{"action", action}, {"entrytype", std::to_string(type)}, {"userid", "1"}};
  AddDates(pairs, first, first);
  pairs.insert(pairs.end(), {{"duration", std::to_string(days)}, {"durationold", "None"}});
  AddLists(pairs, users, groups);
  return With(pairs, "entry", "holiday");
}

// The bytes of a participants file.
std::string IdFile(const std::vector<int32_t>& ids) {
  std::string bytes;
  for (int32_t id : ids)
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((static_cast<uint32_t>(id) >> shift) & 0xFF);
  return bytes;
}

// The day indexes whose away bit is set in a participant's day file of a year.
std::vector<int> AwayDays(const AdminSite& site, int32_t folder, int year) {
  const std::string path = "diary/" + std::to_string(folder) + "/day" + std::to_string(year) + ".bin";
  std::vector<int> days;
  if (!site.Exists(path)) return days;
  const std::string bytes = site.ReadFile(path);
  for (size_t i = 0; i < bytes.size(); ++i)
    if ((static_cast<uint8_t>(bytes[i]) & 0x01) != 0) days.push_back(static_cast<int>(i));
  return days;
}

// The names of a folder's span files.
std::vector<std::string> SpanFiles(const AdminSite& site, int32_t folder) {
  std::vector<std::string> names;
  for (const std::string& name : site.List("diary/" + std::to_string(folder)))
    if (name.find("_span_") != std::string::npos) names.push_back(name);
  return names;
}

// Every file under the diary folder with its bytes, to show that nothing was written.
std::string Snapshot(const AdminSite& site) {
  std::string all;
  std::vector<std::string> folders{""};
  for (size_t i = 0; i < folders.size(); ++i) {
    for (const std::string& name : site.List("diary/" + folders[i])) {
      const std::string relative = folders[i] + name;
      if (relative.ends_with(".htm") || relative.ends_with(".css") || relative.find(".names") != std::string::npos ||
          relative == "errorcode.txt" || relative.find("/.") != std::string::npos ||
          name.rfind("formtokens.", 0) == 0 || name == "p")  // form tokens and the page folder
        continue;
      if (name.find('.') == std::string::npos && name.find('_') == std::string::npos && !relative.ends_with(".ini")) {
        folders.push_back(relative + "/");
        continue;
      }
      all += relative + "=" + site.ReadFile("diary/" + relative) + "\n";
    }
  }
  return all + "ini=" + site.ReadFile("orvo.ini");
}

class Spans : public ::testing::Test {
 protected:
  AdminSite site;
  int32_t sales = 0;

  void SetUp() override {
    site.CopySiteTemplates();
    site.AddUser(1, "Berg, Anna", "anna");
    site.AddUser(2, "Alm, Per", "per");
    site.AddUser(3, "Lind, Eva", "eva");
    sales = site.AddGroup(1, "Sales");
  }

  std::string PostExpecting(const FormPairs& request, const std::string& location) {
    const RunResult result = site.Post(Query(request));
    EXPECT_EQ(result.Out, Location(location))
        << (site.Exists("diary/errorcode.txt") ? site.ReadFile("diary/errorcode.txt") : "");
    return location.rfind("/diary/1/", 0) == 0 ? site.ReadFile("diary" + location.substr(6)) : "";
  }

  std::string Page(const std::string& query, const std::string& file) {
    const RunResult result = site.Get(query);
    EXPECT_EQ(result.Out, Location("/diary/1/" + file));
    return site.ReadFile("diary/1/" + file);
  }
};

TEST_F(Spans, AnAwaySpanOverTheYearEndIsOneTextPerParticipantWithItsDaysMarked) {
  const std::string week =
      PostExpecting(SpanRequest("Add_Daily", 4, {2026, 12, 30, 0}, 4, "1,2", std::to_string(sales)), "/diary/1/week.htm");
  // 30 December is layout day 364; the span runs to 2 January.
  for (int32_t folder : {1, 2, sales}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(SpanFiles(site, folder), std::vector<std::string>{"2026_span_364_4_1.away"});
    EXPECT_EQ(site.ReadFile("diary/" + std::to_string(folder) + "/2026_span_364_4_1.away"), "holiday");
    EXPECT_EQ(AwayDays(site, folder, 2026), (std::vector<int>{364, 365}));
    EXPECT_EQ(AwayDays(site, folder, 2027), (std::vector<int>{0, 1}));
    EXPECT_EQ(site.ReadFile("diary/" + std::to_string(folder) + "/year2027.bin"), std::string(17568, '\0'));
  }
  EXPECT_EQ(site.ReadFile("diary/entry_1.data"), IdFile({1, 2, sales}));
  EXPECT_NE(site.ReadFile("orvo.ini").find("LastEntry=1"), std::string::npos);
  EXPECT_NE(week.find("The absence was added."), std::string::npos);
  EXPECT_NE(week.find("<b>Away:</b> Anna Berg / Per Alm / Sales</A> \xE2\x80\x94 holiday, 30 December 2026 \xE2\x80\x93 2 "
                      "January 2027"),
            std::string::npos)
      << week;
  EXPECT_NE(week.find("view=Edit_Daily&year=2026&month=December&day=30&userid=1&useridlist=1,2&groupidlist=" +
                      std::to_string(sales) + "&duration=4&entryid=1&"),
            std::string::npos);
}

TEST_F(Spans, TwentyNinthFebruaryCountsOnlyInALeapYear) {
  PostExpecting(SpanRequest("Add_Daily", 4, {2028, 2, 28, 0}, 3, "1"), "/diary/1/week.htm");
  PostExpecting(SpanRequest("Add_Daily", 4, {2027, 2, 27, 0}, 3, "1"), "/diary/1/week.htm");
  // 28, 29 February and 1 March 2028; 27, 28 February and 1 March 2027 (day 59 stands for no day).
  EXPECT_EQ(AwayDays(site, 1, 2028), (std::vector<int>{58, 59, 60}));
  EXPECT_EQ(AwayDays(site, 1, 2027), (std::vector<int>{57, 58, 60}));
  EXPECT_EQ(SpanFiles(site, 1), (std::vector<std::string>{"2027_span_57_3_2.away", "2028_span_58_3_1.away"}));
  const std::string day = Page("view=Day&userid=1&year=2028&month=February&day=29&useridlist=1&groupidlist=0", "day.htm");
  EXPECT_NE(day.find("holiday, 28 February \xE2\x80\x93 1 March"), std::string::npos) << day;
  const std::string common = Page("view=Day&userid=1&year=2027&month=March&day=1&useridlist=1&groupidlist=0", "day.htm");
  EXPECT_NE(common.find("holiday, 27 February \xE2\x80\x93 1 March"), std::string::npos);
  // A span whose first day its month lacks is refused.
  PostExpecting(SpanRequest("Add_Daily", 4, {2027, 2, 29, 0}, 1, "1"), "/diary/error004.htm");
}

TEST_F(Spans, AnEditMovesAndLengthensTheSpanUnderANewIdAndAStaleEditWritesNothing) {
  PostExpecting(SpanRequest("Add_Daily", 4, {2026, 12, 14, 0}, 5, "1,2"), "/diary/1/week.htm");
  FormPairs edit = WithOld(SpanRequest("Edit_Daily", 5, {2026, 12, 16, 0}, 10, "1,3"), {2026, 12, 14, 0}, 5, 1, "1,2");
  const std::string week = PostExpecting(With(edit, "entry", "trade fair"), "/diary/1/week.htm");
  EXPECT_NE(week.find("The all-day event was changed."), std::string::npos);
  // The old span is gone from everyone who held it, marks too; the new one is all day.
  EXPECT_EQ(SpanFiles(site, 1), std::vector<std::string>{"2026_span_350_10_2.allday"});
  EXPECT_EQ(SpanFiles(site, 2), std::vector<std::string>{});
  EXPECT_EQ(SpanFiles(site, 3), std::vector<std::string>{"2026_span_350_10_2.allday"});
  for (int32_t folder : {1, 2, 3}) EXPECT_EQ(AwayDays(site, folder, 2026), std::vector<int>{});
  EXPECT_FALSE(site.Exists("diary/entry_1.data"));
  EXPECT_EQ(site.ReadFile("diary/entry_2.data"), IdFile({1, 3}));
  // The same edit again names a span that no longer stands there.
  const std::string before = Snapshot(site);
  PostExpecting(edit, "/diary/error007.htm");
  PostExpecting(WithOld(SpanRequest("Delete_Daily", 4, {2026, 12, 14, 0}, 5, "1,2"), {2026, 12, 14, 0}, 5, 1, "1,2"),
                "/diary/error007.htm");
  EXPECT_EQ(Snapshot(site), before);
}

TEST_F(Spans, ADeleteRemovesEveryCopyAndKeepsMarksAnotherAbsenceNeeds) {
  PostExpecting(SpanRequest("Add_Daily", 4, {2026, 12, 14, 0}, 5, "1,2"), "/diary/1/week.htm");
  PostExpecting(SpanRequest("Add_Daily", 4, {2026, 12, 17, 0}, 3, "1"), "/diary/1/week.htm");
  // The form of the first span, its lists as the participants file says: 1 and 2.
  const std::string week = PostExpecting(
      WithOld(SpanRequest("Delete_Daily", 4, {2026, 12, 14, 0}, 5, "1,2"), {2026, 12, 14, 0}, 5, 1, "1,2"),
      "/diary/1/week.htm");
  EXPECT_NE(week.find("The absence was deleted."), std::string::npos);
  EXPECT_EQ(SpanFiles(site, 1), std::vector<std::string>{"2026_span_351_3_2.away"});
  EXPECT_EQ(SpanFiles(site, 2), std::vector<std::string>{});
  EXPECT_EQ(AwayDays(site, 1, 2026), (std::vector<int>{351, 352, 353}));
  EXPECT_EQ(AwayDays(site, 2, 2026), std::vector<int>{});
  EXPECT_FALSE(site.Exists("diary/entry_1.data"));
  // A delete sent with stale lists still takes the span from everyone its participants file names.
  PostExpecting(WithOld(SpanRequest("Delete_Daily", 4, {2026, 12, 17, 0}, 3, "2"), {2026, 12, 17, 0}, 3, 2, "2"),
                "/diary/1/week.htm");
  EXPECT_EQ(SpanFiles(site, 1), std::vector<std::string>{});
  EXPECT_EQ(AwayDays(site, 1, 2026), std::vector<int>{});
  EXPECT_FALSE(site.Exists("diary/entry_2.data"));
}

TEST_F(Spans, BadInputGetsItsErrorPageAndWritesNothing) {
  const FormPairs good = SpanRequest("Add_Daily", 4, {2026, 12, 14, 0}, 5, "1,2");
  const struct {
    const char* Why;
    FormPairs Request;
    const char* Page;
  } cases[] = {
      {"length 0", With(good, "duration", "0"), "/diary/error004.htm"},
      {"negative length", With(good, "duration", "-3"), "/diary/error004.htm"},
      {"over 366 days", With(good, "duration", "367"), "/diary/error004.htm"},
      {"length not a number", With(good, "duration", "five"), "/diary/error004.htm"},
      {"no length", Without(good, "duration"), "/diary/error005.htm"},
      {"31 April", With(With(good, "month", "April"), "day", "31"), "/diary/error004.htm"},
      {"unknown participant", With(good, "useridlist", "1,99"), "/diary/error004.htm"},
      {"last day before the first", With(good, "lastday", "2026-12-13"), "/diary/error004.htm"},
      {"impossible last day", With(good, "lastday", "2027-02-29"), "/diary/error004.htm"},
      {"last day too far", With(good, "lastday", "2027-12-15"), "/diary/error004.htm"},
      {"nobody", With(good, "useridlist", "0"), "/diary/error008.htm"},
  };
  const std::string before = Snapshot(site);
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.Why);
    PostExpecting(bad.Request, bad.Page);
    EXPECT_EQ(Snapshot(site), before);
  }
  // A last day, when given, sets the length: 14 to 20 December is seven days.
  PostExpecting(With(good, "lastday", "2026-12-20"), "/diary/1/week.htm");
  EXPECT_EQ(SpanFiles(site, 1), std::vector<std::string>{"2026_span_348_7_1.away"});
}

TEST_F(Spans, DayWeekMonthAndMainPagesShowSpansEscapedAndTheFormOpensThem) {
  FormPairs away = With(SpanRequest("Add_Daily", 4, {2026, 12, 15, 0}, 5, "1"), "entry", "%3Cb%3Etrip%3C%2Fb%3E+%26+more");
  PostExpecting(away, "/diary/1/week.htm");
  PostExpecting(With(SpanRequest("Add_Daily", 5, {2026, 12, 16, 0}, 1, "2"), "entry", "fair"), "/diary/1/week.htm");
  PostExpecting(With(With(SpanRequest("Add_Daily", 5, {2026, 12, 16, 0}, 1, "2"), "entry", "note day"), "action",
                     "Add_Note"),
                "/diary/1/week.htm");  // entrytype 5 decides: another span, whatever the word

  const std::string day =
      Page("view=Day&userid=1&year=2026&month=December&day=16&useridlist=1,2&groupidlist=0", "day.htm");
  const size_t awayAt = day.find("<li class=\"span away\">");
  const size_t allDayAt = day.find("<li class=\"span all-day\">");
  ASSERT_NE(awayAt, std::string::npos) << day;
  ASSERT_NE(allDayAt, std::string::npos);
  EXPECT_LT(awayAt, allDayAt);  // away first
  EXPECT_NE(day.find("Anna Berg</A> \xE2\x80\x94 &lt;b&gt;trip&lt;/b&gt; &amp; more, 15\xE2\x80\x93" "19 December"),
            std::string::npos);
  EXPECT_NE(day.find("<b>All day:</b> Per Alm</A> \xE2\x80\x94 fair, 16 December"), std::string::npos);

  // Outside the span's days nothing shows.
  const std::string later =
      Page("view=Day&userid=1&year=2026&month=December&day=20&useridlist=1,2&groupidlist=0", "day.htm");
  EXPECT_EQ(later.find("class=\"span"), std::string::npos);

  // The week shows the absence on each of its days in the week, Tuesday to Saturday.
  const std::string week =
      Page("view=Week&userid=1&year=2026&month=December&day=16&useridlist=1,2&groupidlist=0", "week.htm");
  size_t count = 0;
  for (size_t at = week.find("<li class=\"span away\">"); at != std::string::npos;
       at = week.find("<li class=\"span away\">", at + 1))
    ++count;
  EXPECT_EQ(count, 5u);
  EXPECT_NE(week.find("+ Away</a>"), std::string::npos);

  // Each covered day's cell lists it after the day notes and before timed entries.
  const std::string month = Page("view=Month&userid=1&year=2026&month=December&useridlist=1,2&groupidlist=0", "month.htm");
  count = 0;
  for (size_t at = month.find("<li class=\"span away\">"); at != std::string::npos;
       at = month.find("<li class=\"span away\">", at + 1))
    ++count;
  EXPECT_EQ(count, 5u);
  EXPECT_NE(month.find("<b>Away:</b> Anna Berg</A></li>"), std::string::npos);

  // The edit form shows the stored text and kind.
  const std::string form = Page(
      "view=Edit_Daily&userid=1&year=2026&month=December&day=15&useridlist=1&groupidlist=0&duration=5&entryid=1&"
      "viewold=Day&useridlistview=1&groupidlistview=0",
      "daily.htm");
  EXPECT_NE(form.find("&lt;b&gt;trip&lt;/b&gt; &amp; more</textarea>"), std::string::npos) << form;
  EXPECT_NE(form.find("value=\"4\" checked>"), std::string::npos);
  EXPECT_NE(form.find("value=\"5\" >"), std::string::npos);
  EXPECT_NE(form.find("Change absence on 15 December 2026"), std::string::npos);
  EXPECT_EQ(form.find("not kept in the diary"), std::string::npos);

  // The main page names who is away today (the span covers no real today: none).
  const std::string main = Page("view=Main&userid=1", "diary2.htm");
  EXPECT_NE(main.find("Away and all day today"), std::string::npos);
  EXPECT_NE(main.find("view=Add_Daily"), std::string::npos);
}

TEST_F(Spans, AnAppointmentOnAnAwayDayGoesToTheConflictPageAndFreeTimesSkipTheDays) {
  site.SetIni("site", "WorkingHours", "08:00-18:00");
  // Monday 14 to Wednesday 16 December 2026, Per away; Eva at an all-day fair on the 14th.
  PostExpecting(SpanRequest("Add_Daily", 4, {2026, 12, 14, 0}, 3, "2"), "/diary/1/week.htm");
  PostExpecting(SpanRequest("Add_Daily", 5, {2026, 12, 14, 0}, 1, "3"), "/diary/1/week.htm");
  // Eva on the fair day: all day does not clash.
  PostExpecting(AppointmentRequest("Add_Appointment", {2026, 12, 14, 40}, 4, "1,3"), "/diary/1/week.htm");

  const std::string conflict =
      PostExpecting(AppointmentRequest("Add_Appointment", {2026, 12, 15, 40}, 4, "1,2"), "/diary/1/conflict.htm");
  EXPECT_NE(conflict.find("<LI><B>Per Alm</B> is away until Wednesday 16 December 2026 (holiday)"), std::string::npos)
      << conflict;
  // The first free time is Thursday morning, the first working hour Per is back.
  const size_t firstFree = conflict.find("Thursday 17 December 2026, 08:00 - 09:00");
  if (firstFree == std::string::npos) ADD_FAILURE() << conflict;
  EXPECT_NE(firstFree, std::string::npos);
  EXPECT_EQ(conflict.find("Wednesday 16 December 2026, 1"), std::string::npos);

  // An appointment that runs into an away day clashes too; so does a move onto one.
  PostExpecting(AppointmentRequest("Add_Appointment", {2026, 12, 13, 92}, 12, "2"), "/diary/1/conflict.htm");
  PostExpecting(AppointmentRequest("Add_Appointment", {2026, 12, 17, 40}, 4, "2"), "/diary/1/week.htm");
  const std::string before = Snapshot(site);
  const std::string moved = PostExpecting(
      WithOld(AppointmentRequest("Edit_Appointment", {2026, 12, 16, 40}, 4, "2"), {2026, 12, 17, 40}, 4, 7, "2"),
      "/diary/1/conflict.htm");
  EXPECT_NE(moved.find("Per Alm</B> is away until"), std::string::npos);
  EXPECT_EQ(Snapshot(site), before);
}

TEST_F(Spans, CheckKnowsSpansAndMendsTheirMarks) {
  PostExpecting(SpanRequest("Add_Daily", 4, {2026, 12, 30, 0}, 4, "1,2"), "/diary/1/week.htm");
  const auto check = [this](const std::vector<std::string>& arguments) {
    return RunProgram(DIARYADMIN_BINARY, arguments, {{"PATH", "/usr/bin:/bin"}, {"ORVO_INI", site.Ini}}, "");
  };
  // A whole span: its participants file names people who hold copies.
  const RunResult whole = check({"check"});
  EXPECT_EQ(whole.Status, 0) << whole.Out << whole.Err;
  EXPECT_NE(whole.Out.find("No inconsistencies found."), std::string::npos) << whole.Out;

  // What an interrupted add leaves (a text without marks) and a mark without a span.
  std::string day2027 = site.ReadFile("diary/1/day2027.bin");
  day2027[1] = '\0';
  day2027[40] = '\x01';
  site.WriteFile("diary/1/day2027.bin", day2027);
  const RunResult found = check({"check"});
  EXPECT_EQ(found.Status, 1);
  EXPECT_NE(found.Out.find("Found: participant 1: 2026_span_364_4_1.away has no away mark in year 2027 day 1\n"),
            std::string::npos)
      << found.Out;
  EXPECT_NE(found.Out.find("Found: participant 1: an away mark without its span in year 2027 day 40\n"),
            std::string::npos);
  const RunResult mended = check({"check", "--repair"});
  EXPECT_EQ(mended.Status, 0) << mended.Out;
  EXPECT_EQ(AwayDays(site, 1, 2027), (std::vector<int>{0, 1}));
  EXPECT_EQ(site.ReadFile("diary/entry_1.data"), IdFile({1, 2}));
}

TEST_F(Spans, TheFeedGivesWholeDayEventsOnExactlyTheirDays) {
  // Over a month end, a year end and 29 February; away is busy, all day free.
  PostExpecting(SpanRequest("Add_Daily", 4, {2026, 11, 29, 0}, 3, "1"), "/diary/1/week.htm");
  PostExpecting(SpanRequest("Add_Daily", 4, {2026, 12, 31, 0}, 2, "1,2"), "/diary/1/week.htm");
  PostExpecting(With(SpanRequest("Add_Daily", 5, {2028, 2, 28, 0}, 2, "1"), "entry", "Fair\nHall 3"),
                "/diary/1/week.htm");
  const std::string expected[] = {
      "EVENT 1@diary.example|start=2026-11-29|end=2026-12-02|transp=OPAQUE|stamp=utc|offsets=ok|"
      "summary='Away: Anna Berg - holiday'|description='holiday'|sequence=0|modified=utc|attendees=Anna Berg/INDIVIDUAL/urn\n",
      "EVENT 2@diary.example|start=2026-12-31|end=2027-01-02|transp=OPAQUE|stamp=utc|offsets=ok|"
      "summary='Away: Anna Berg, Per Alm - holiday'|description='holiday'|sequence=0|modified=utc|"
      "attendees=Anna Berg/INDIVIDUAL/urn;Per Alm/INDIVIDUAL/urn\n",
      "EVENT 3@diary.example|start=2028-02-28|end=2028-03-01|transp=TRANSPARENT|stamp=utc|offsets=ok|"
      "summary='All day: Anna Berg - Fair'|description='Fair\\nHall 3'|sequence=0|modified=utc|"
      "attendees=Anna Berg/INDIVIDUAL/urn\n",
  };
  site.SetIni("site", "TimeZone", "Europe/Berlin");
  site.SetIni("site", "Name", "diary.example");
  for (int id = 1; id <= 3; ++id) {
    SCOPED_TRACE(id);
    const RunResult result = site.Get("view=Feed&userid=1&useridlist=1&groupidlist=0&entryid=" + std::to_string(id));
    // The feed is answered directly: its body after the header lines.
    const size_t bodyAt = result.Out.find("\r\n\r\n");
    ASSERT_NE(bodyAt, std::string::npos) << result.Out;
    const std::string file = "calendar/" + std::to_string(id) + ".ics";
    site.WriteFile(file, result.Out.substr(bodyAt + 4));
    const RunResult dump = RunProgram("/usr/bin/python3", {Dumper, site.Root + file}, {}, "");
    ASSERT_EQ(dump.Status, 0) << dump.Out << dump.Err;
    const std::string events = dump.Out.substr(dump.Out.find("EVENT"));
    EXPECT_EQ(events, expected[id - 1]);
  }

  // khal lists each event under exactly its days.
  site.WriteFile("khal.conf", "[calendars]\n[[diary]]\npath = " + site.Root + "calendar/\ntype = calendar\n"
                              "[locale]\nlocal_timezone = UTC\ndefault_timezone = UTC\ntimeformat = %H:%M\n"
                              "dateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\ndatetimeformat = %Y-%m-%d %H:%M\n"
                              "longdatetimeformat = %Y-%m-%d %H:%M\n[sqlite]\npath = " + site.Root + "khal.db\n");
  const RunResult khal =
      RunProgram("/usr/bin/khal",
                 {"-c", site.Root + "khal.conf", "list", "2026-11-01", "2028-03-31", "--format", "{title}"},
                 {{"HOME", site.Root}, {"LC_ALL", "C.UTF-8"}, {"TZ", "UTC"}, {"PATH", "/usr/bin:/bin"}}, "");
  ASSERT_EQ(khal.Status, 0) << khal.Err;
  // "<day>: <title>" for every event line, the day taken from the heading above it.
  std::string listed, day;
  for (size_t from = 0; from < khal.Out.size();) {
    const size_t end = khal.Out.find('\n', from);
    const std::string line = khal.Out.substr(from, end - from);
    from = end == std::string::npos ? khal.Out.size() : end + 1;
    const size_t comma = line.find(", ");
    if (comma != std::string::npos && line.size() == comma + 12) day = line.substr(comma + 2);
    else if (!line.empty()) listed += day + ": " + line + "\n";
  }
  EXPECT_EQ(listed,
            "2026-11-29: Away: Anna Berg - holiday\n2026-11-30: Away: Anna Berg - holiday\n"
            "2026-12-01: Away: Anna Berg - holiday\n2026-12-31: Away: Anna Berg, Per Alm - holiday\n"
            "2027-01-01: Away: Anna Berg, Per Alm - holiday\n2028-02-28: All day: Anna Berg - Fair\n"
            "2028-02-29: All day: Anna Berg - Fair\n");
}

}  // namespace
