// The month page through the built orvo: the grid's cell counter, commented-out
// cells and week rows, today's cell, year navigation, and the first entries of each day.
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <vector>

#include "Harness.h"
#include "e2e/views_store.h"

namespace {

const char* const MonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};

// One cell: the day comment opens before it, the colour describes it, the number
// moves the counter, and the end comment closes after it.
const std::string CellTemplate =
    "***START_DAY_COMMENT***\r\n"
    "(***COLOUR***\r\n"
    "***DAY_OF_MONTH***)***END_DAY_COMMENT***\r\n";

std::string RowTemplate() {
  std::string row = "***START_WEEK_COMMENT***\r\nweek ***DAY_IN_WEEK***\r\n";
  for (int i = 0; i < 7; ++i) row += CellTemplate;
  return row + "***END_WEEK_COMMENT***\r\n";
}

std::string GridTemplate() {
  std::string text =
      "<h1>***MONTH+YEAR***</h1>\r\n"
      "prev ***PREVIOUS_YEAR*** next ***NEXT_YEAR*** of ***MONTH*** ***YEAR***\r\n"
      "\r\n";
  for (int i = 0; i < 6; ++i) text += RowTemplate();
  return text;
}

const std::string Head = "<h1>March 1997</h1>\r\nprev 1996 next 1998 of March 1997\r\n";

// A shown row: "" is a cell outside the month, "!" before a day marks today's cell.
std::string Row(const std::string& dayInWeek, const std::vector<std::string>& cells) {
  std::string text = "week " + dayInWeek + "\r\n";
  for (const std::string& cell : cells) {
    if (cell.empty()) {
      text += "<!---\r\n(\r\n)--->\r\n";
    } else if (cell[0] == '!') {
      text += "(bgcolor=\"#FF9898\"\r\n" + cell.substr(1) + ")\r\n";
    } else {
      text += "(\r\n" + cell + ")\r\n";
    }
  }
  return text;
}

// A row that begins after the month's last day: commented out whole, no cell comments inside.
std::string HiddenRow() {
  std::string text = "<!---\r\nweek \r\n";
  for (int i = 0; i < 7; ++i) text += "(\r\n)\r\n";
  return text + "--->\r\n";
}

std::vector<std::string> Days(int from, int to) {
  std::vector<std::string> days;
  for (int d = from; d <= to; ++d) days.push_back(std::to_string(d));
  return days;
}

class PagesMonthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    site.AddUser(1, "Berg, Anna", "anna");
    site.WriteTemplate("monthtemplate.htm", GridTemplate());
  }
  std::string Month(const std::string& month, const std::string& year) {
    const RunResult r = site.Get("view=Month&month=" + month + "&year=" + year + "&userid=1&useridlist=1&groupidlist=0");
    EXPECT_EQ(r.Out, Location("/diary/1/month.htm")) << month << " " << year;
    return site.ReadFile("diary/1/month.htm");
  }
  AdminSite site;
};

TEST_F(PagesMonthTest, March1997StartsOnSaturdayAndNeedsAllSixRows) {
  // First weekday 6, end cell 37.
  const std::string expected = Head +                                   //
                               Row("1", {"", "", "", "", "", "1", "2"}) +  //
                               Row("3", Days(3, 9)) + Row("10", Days(10, 16)) + Row("17", Days(17, 23)) +
                               Row("24", Days(24, 30)) +  //
                               Row("31", {"31", "", "", "", "", "", ""});
  EXPECT_EQ(Month("March", "1997"), expected);
}

TEST_F(PagesMonthTest, February1999FillsFourRowsAndHidesTheLastTwo) {
  const std::string expected =
      "<h1>February 1999</h1>\r\nprev 1998 next 2000 of February 1999\r\n" + Row("1", Days(1, 7)) +
      Row("8", Days(8, 14)) + Row("15", Days(15, 21)) + Row("22", Days(22, 28)) + HiddenRow() + HiddenRow();
  EXPECT_EQ(Month("February", "1999"), expected);
}

TEST_F(PagesMonthTest, December1996StartsOnSunday) {
  const std::string expected = "<h1>December 1996</h1>\r\nprev 1995 next 1997 of December 1996\r\n" +
                               Row("1", {"", "", "", "", "", "", "1"}) + Row("2", Days(2, 8)) +
                               Row("9", Days(9, 15)) + Row("16", Days(16, 22)) + Row("23", Days(23, 29)) +
                               Row("30", {"30", "31", "", "", "", "", ""});
  EXPECT_EQ(Month("December", "1996"), expected);
}

TEST_F(PagesMonthTest, LeapFebruaryHas29Days) {
  // 1 February 2000 is a Tuesday.
  const std::string page = Month("February", "2000");
  EXPECT_NE(page.find(Row("28", {"28", "29", "", "", "", "", ""})), std::string::npos) << page;
  EXPECT_NE(page.find(HiddenRow()), std::string::npos);
}

TEST_F(PagesMonthTest, TodaysCellIsColouredOnlyInTheCurrentMonth) {
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  const std::string year = std::to_string(today.tm_year + 1900);
  const std::string monthName = MonthNames[today.tm_mon];

  const std::string page = Month("Current", "Current");
  EXPECT_EQ(page.find("<h1>" + monthName + " " + year + "</h1>"), 0u) << page;
  const std::string colour = "(bgcolor=\"#FF9898\"\r\n";
  const size_t at = page.find(colour);
  ASSERT_NE(at, std::string::npos) << page;
  EXPECT_EQ(page.find(colour, at + 1), std::string::npos) << "more than one cell coloured";
  EXPECT_EQ(page.substr(at + colour.size(), std::to_string(today.tm_mday).size() + 1),
            std::to_string(today.tm_mday) + ")");

  // The same month a year later holds no coloured cell.
  const std::string other = Month(monthName, std::to_string(today.tm_year + 1901));
  EXPECT_EQ(other.find("bgcolor"), std::string::npos);
}

TEST_F(PagesMonthTest, PreviousYearStopsAt1990) {
  site.WriteTemplate("monthtemplate.htm", "***PREVIOUS_YEAR***|***YEAR***|***NEXT_YEAR***\r\n");
  const struct {
    const char* Year;
    const char* Line;
  } cases[] = {{"1990", "1990|1990|1991"}, {"1991", "1990|1991|1992"}, {"1997", "1996|1997|1998"},
               {"1985", "1985|1985|1986"}, {"9999", "9998|9999|10000"}};
  for (const auto& c : cases) EXPECT_EQ(Month("June", c.Year), std::string(c.Line) + "\r\n") << c.Year;
}

// Each row's ISO week is that of its Monday, which may lie in the month or year before;
// a hidden row has none. The month arrows name the months on either side.
TEST_F(PagesMonthTest, WeekNumbersAcrossYearEndsAndMonthSteps) {
  std::string text = "***PREVIOUS_MONTH(MONTH)*** ***PREVIOUS_MONTH(YEAR)*** | ***NEXT_MONTH(MONTH)*** "
                     "***NEXT_MONTH(YEAR)***\r\n";
  for (int row = 0; row < 6; ++row) {
    // On a line before the row's cells, as the counter moves with each cell.
    text += "***START_WEEK_COMMENT***\r\nw***WEEK_NUMBER***;\r\n";
    for (int cell = 0; cell < 7; ++cell) text += ".***DAY_OF_MONTH***";
    text += "\r\n***END_WEEK_COMMENT***\r\n";
  }
  site.WriteTemplate("monthtemplate.htm", text);
  const auto weeks = [&](const std::string& month, const std::string& year) {
    std::string page = Month(month, year);
    std::string found;
    for (size_t at = page.find("\r\nw"); at != std::string::npos; at = page.find("\r\nw", at + 1)) {
      const std::string number = page.substr(at + 3, page.find(';', at) - at - 3);
      if (!number.empty()) found += (found.empty() ? "" : ",") + number;  // a hidden row has none
    }
    return page.substr(0, page.find("\r\n")) + " " + found;
  };
  EXPECT_EQ(weeks("December", "2026"), "November 2026 | January 2027 49,50,51,52,53");
  EXPECT_EQ(weeks("January", "2027"), "December 2026 | February 2027 53,1,2,3,4");
  EXPECT_EQ(weeks("January", "2021"), "December 2020 | February 2021 53,1,2,3,4");
  EXPECT_EQ(weeks("December", "2024"), "November 2024 | January 2025 48,49,50,51,52,1");
  EXPECT_EQ(weeks("March", "1997"), "February 1997 | April 1997 9,10,11,12,13,14");
}

TEST_F(PagesMonthTest, PlaceholdersBesideTheDayNumberDescribeTheNextCell) {
  // On the number's line the colour and the start comment are evaluated after the
  // counter has moved; the end comment still describes the cell just numbered.
  // March 1997: cells 1..5 lie before the 1st, cell 6 shows 1.
  std::string text;
  for (int i = 0; i < 6; ++i) text += "***START_DAY_COMMENT***[***DAY_OF_MONTH***]***END_DAY_COMMENT***\r\n";
  site.WriteTemplate("monthtemplate.htm", text);
  EXPECT_EQ(Month("March", "1997"),
            "<!---[]--->\r\n"   // cell 1: the start comment looks at cell 2
            "<!---[]--->\r\n"   // cell 2
            "<!---[]--->\r\n"   // cell 3
            "<!---[]--->\r\n"   // cell 4
            "[]--->\r\n"        // cell 5: cell 6 is in the month, so no start comment
            "[1]\r\n");         // cell 6
}

TEST_F(PagesMonthTest, RequestTextsAndNamesArePageText) {
  site.AddUser(2, "O'Neil, \"<i>Ian</i>\"", "ian");
  site.WriteTemplate("monthtemplate.htm",
                     "***USER_NAME***|***USER_ID***|***USER_ID_LIST***|***GROUP_ID_LIST***|***ORVO_PATH***|***METHOD***\r\n"
                     "***USER_ID_LIST*** ***DAY_OF_MONTH***\r\n");
  const RunResult r =
      site.Get("view=Month&month=March&year=1997&userid=2&useridlist=2,%22%3E%3Cb%3E&groupidlist=***USER_ID***");
  ASSERT_EQ(r.Out, Location("/diary/2/month.htm"));
  EXPECT_EQ(site.ReadFile("diary/2/month.htm"),
            "&quot;&lt;i&gt;Ian&lt;/i&gt;&quot; O&#39;Neil|2|2,&quot;&gt;&lt;b&gt;|***USER_ID***|/diary/orvo.cgi|Post\r\n"
            "2,&quot;&gt;&lt;b&gt; \r\n");
}

TEST_F(PagesMonthTest, MissingTemplateGivesError006AndNoPage) {
  std::remove((site.Diary + "monthtemplate.htm").c_str());
  EXPECT_EQ(site.Get("view=Month&month=March&year=1997&userid=1").Out, Location("/diary/error006.htm"));
  EXPECT_FALSE(site.Exists("diary/1/month.htm"));
}

}  // namespace

namespace {

// The page as a browser shows it: HTML comments left out.
std::string WithoutComments(const std::string& page) {
  std::string shown;
  size_t at = 0;
  for (;;) {
    const size_t open = page.find("<!--", at);
    shown += page.substr(at, open == std::string::npos ? std::string::npos : open - at);
    if (open == std::string::npos) return shown;
    const size_t close = page.find("-->", open + 4);
    EXPECT_NE(close, std::string::npos) << "unclosed comment";
    if (close == std::string::npos) return shown;
    at = close + 3;
  }
}

std::vector<std::string> ValuesAfter(const std::string& text, const std::string& marker, char end) {
  std::vector<std::string> values;
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
    const size_t from = at + marker.size();
    values.push_back(text.substr(from, text.find(end, from) - from));
  }
  return values;
}

TEST(PagesMonthSiteTemplate, ShowsEveryDayOnceAndEveryWeekRowOfTheMonth) {
  AdminSite site;
  site.AddUser(1, "Berg, Anna", "anna");
  site.CopySiteTemplates();
  const struct {
    const char* Month;
    const char* Year;
    int Days;
    std::vector<std::string> Weeks;
  } cases[] = {{"March", "1997", 31, {"1", "3", "10", "17", "24", "31"}},
               {"February", "1999", 28, {"1", "8", "15", "22"}},
               {"December", "1996", 31, {"1", "2", "9", "16", "23", "30"}}};
  for (const auto& c : cases) {
    const RunResult r = site.Get(std::string("view=Month&userid=1&useridlist=1&groupidlist=0&month=") + c.Month +
                                  "&year=" + c.Year);
    ASSERT_EQ(r.Out, Location("/diary/1/month.htm")) << c.Month;
    const std::string page = site.ReadFile("diary/1/month.htm");
    EXPECT_EQ(page.find("***"), std::string::npos) << c.Month << ": a placeholder was left";
    const std::string shown = WithoutComments(page);
    std::vector<std::string> days;
    for (int d = 1; d <= c.Days; ++d) days.push_back(std::to_string(d));
    EXPECT_EQ(ValuesAfter(shown, "name=\"day\" value=\"", '"'), days) << c.Month;
    // The navigation's week link (the week of the 1st) comes before the rows' links.
    std::vector<std::string> weeks{"1"};
    weeks.insert(weeks.end(), c.Weeks.begin(), c.Weeks.end());
    EXPECT_EQ(ValuesAfter(shown, "view=Week&amp;day=", '&'), weeks) << c.Month;
    EXPECT_NE(shown.find("<h1>" + std::string(c.Month) + " " + c.Year + "</h1>"), std::string::npos);
    EXPECT_EQ(shown.find("bgcolor"), std::string::npos) << "a past month has no today";
  }
}

}  // namespace

namespace {

using views_test::Store;

const std::string Script = "/diary/orvo.cgi";

// A link to an entry's form from the month, back to the day: what the day and week pages build.
std::string EntryLink(const std::string& kindPart, const std::string& lists) {
  return "<A HREF=\"" + Script + "?" + kindPart + "&viewold=Day&" + lists + "\">";
}

std::string Appointment(const std::string& date, const std::string& users, int slot, int duration, int id,
                        const std::string& lists) {
  return EntryLink("view=Edit_Appointment&" + date + "&userid=7&useridlist=" + users + "&groupidlist=&timeslot=" +
                       std::to_string(slot) + "&duration=" + std::to_string(duration) + "&entryid=" + std::to_string(id),
                   lists);
}

std::string Note(const std::string& date, const std::string& users, const std::string& slot, int id,
                 const std::string& lists) {
  return EntryLink("view=Edit_Note&" + date + "&userid=7&useridlist=" + users + "&groupidlist=&timeslot=" + slot +
                       "&entryid=" + std::to_string(id),
                   lists);
}

const std::string Ellipsis = "\xE2\x80\xA6";

// March 1997 (the 1st is a Saturday): Anna (7) and Per (12) share a meeting that is
// stored in both diaries; each has entries of their own.
class MonthEntries : public ::testing::Test {
 protected:
  AdminSite site;
  Store store{site};

  void SetUp() override {
    site.AddUser(7, "Berg, Anna", "anna");
    site.AddUser(12, "Alm, Per", "per");
    // Wednesday 5 March: a day note, a timed note, the shared meeting and two more.
    store.DayNote(7, 1997, 3, 5, 91, "Payday");
    store.Participants(91, {7});
    store.TimedNote(12, 1997, 3, 5, 33, 92, "Call the bank");
    store.Participants(92, {12});
    store.Appointment(7, 1997, 3, 5, 36, 4, 90, "Team meeting with the whole department<BR>Room 4");
    store.Appointment(12, 1997, 3, 5, 36, 4, 90, "Team meeting with the whole department<BR>Room 4");
    store.Participants(90, {7, 12});
    store.Appointment(7, 1997, 3, 5, 56, 2, 93, "Dentist");
    store.Participants(93, {7});
    store.Appointment(12, 1997, 3, 5, 64, 2, 94, "Gym");
    store.Participants(94, {12});
    // A night shift from Sunday 30 March 22:00 into Monday 31 March.
    store.Appointment(12, 1997, 3, 30, 88, 16, 96, "Night shift");
    store.Participants(96, {12});
    // Every cell on a line of its own; the entries follow the number they belong to.
    std::string grid;
    for (int cell = 0; cell < 42; ++cell) grid += "[***DAY_OF_MONTH***]***DAY_ENTRIES***\r\n";
    site.WriteTemplate("monthtemplate.htm", grid);
  }

  std::string Month(const std::string& lists) {
    const RunResult r = site.Get("view=Month&month=March&year=1997&userid=7&" + lists);
    EXPECT_EQ(r.Out, Location("/diary/7/month.htm"))
        << (site.Exists("diary/errorcode.txt") ? site.ReadFile("diary/errorcode.txt") : "");
    return site.Exists("diary/7/month.htm") ? site.ReadFile("diary/7/month.htm") : "";
  }

  // The whole page: 42 cells, the days of March from cell 6, entries as given.
  static std::string Grid(const std::map<int, std::string>& entries) {
    std::string page;
    for (int cell = 1; cell <= 42; ++cell) {
      const int day = cell - 5;
      page += "[" + (day >= 1 && day <= 31 ? std::to_string(day) : "") + "]";
      if (const auto it = entries.find(day); it != entries.end()) page += it->second;
      page += "\r\n";
    }
    return page;
  }
};

TEST_F(MonthEntries, DayCellsListTheFirstEntriesOfOneDiaryInDayPageOrder) {
  const std::string lists = "useridlistview=7&groupidlistview=0";
  const std::string day5 = "year=1997&month=March&day=5";
  EXPECT_EQ(Month("useridlist=7&groupidlist=0"),
            Grid({{5, "<ul class=\"day-entries\">"
                      "<li class=\"day-note\">" + Note(day5, "7", "None", 91, lists) + "Payday</A></li>"
                      "<li class=\"appointment\">" + Appointment(day5, "7,12", 36, 4, 90, lists) +
                      "<span class=\"time\">09:00</span> Team meeting with the" + Ellipsis + "</A></li>"
                      "<li class=\"appointment\">" + Appointment(day5, "7", 56, 2, 93, lists) +
                      "<span class=\"time\">14:00</span> Dentist</A></li>"
                      "</ul>"}}));
}

// With several diaries shown, each entry says whose it is: users by first name.
TEST_F(MonthEntries, SeveralDiariesShowASharedEntryOnceAndCountTheRest) {
  const std::string lists = "useridlistview=7,12&groupidlistview=0";
  const std::string day5 = "year=1997&month=March&day=5";
  EXPECT_EQ(Month("useridlist=7,12&groupidlist=0"),
            Grid({{5, "<ul class=\"day-entries\">"
                      "<li class=\"day-note\">" + Note(day5, "7", "None", 91, lists) + "<span class=\"whose\">Anna:</span> Payday</A></li>"
                      "<li class=\"timed-note\">" + Note(day5, "12", "33", 92, lists) +
                      "<span class=\"time\">08:15</span> <span class=\"whose\">Per:</span> Call the bank</A></li>"
                      "<li class=\"appointment\">" + Appointment(day5, "7,12", 36, 4, 90, lists) +
                      "<span class=\"time\">09:00</span> <span class=\"whose\">Anna, Per:</span> Team meeting with the" + Ellipsis + "</A></li>"
                      "<li class=\"more\"><a href=\"" + Script +
                      "?view=Day&amp;day=5&amp;month=March&amp;year=1997&amp;userid=7&amp;useridlist=7,12&amp;"
                      "groupidlist=0\">+2 more<span class=\"visually-hidden\"> on 5 March</span></a></li>"
                      "</ul>"},
                  // The shift is shown on both days; its link opens the whole appointment.
                  {30, "<ul class=\"day-entries\"><li class=\"appointment\">" +
                           Appointment("year=1997&month=March&day=30", "12", 88, 16, 96, lists) +
                           "<span class=\"time\">22:00</span> <span class=\"whose\">Per:</span> Night shift</A></li></ul>"},
                  {31, "<ul class=\"day-entries\"><li class=\"appointment\">" +
                           Appointment("year=1997&month=March&day=30", "12", 88, 16, 96, lists) +
                           "<span class=\"time\">00:00</span> <span class=\"whose\">Per:</span> Night shift</A></li></ul>"}}));
}

TEST_F(MonthEntries, HostileTextsAndListsAreEscapedForTheirPlace) {
  store.Appointment(7, 1997, 3, 12, 40, 2, 97, "A&B <i>\"x'y\"</i><BR>--><script>");
  store.Participants(97, {7});
  // A note without words still has a name for its link; blank lines are passed over.
  for (int id = 98; id <= 100; ++id) {
    store.TimedNote(7, 1997, 3, 12, 60, id, id == 98 ? "<BR>  <BR>Call back<BR>" : "<BR>");
    store.Participants(id, {7});
  }
  // A long word is cut without splitting a character: its 24th and 25th bytes are the two of "ü".
  store.DayNote(7, 1997, 3, 13, 101, "Stra\xC3\x9F" "enbahnhaltestelle\xC3\xBC" "bersicht");
  store.Participants(101, {7});

  const std::string hostile = "7,%22%3E%3Cb%3E%26x";  // 7,"><b>&x
  const std::string lists = "useridlistview=7,&quot;&gt;&lt;b&gt;&amp;x&groupidlistview=0";
  const std::string page = Month("useridlist=" + hostile + "&groupidlist=0");
  const std::string day12 = "year=1997&month=March&day=12";
  EXPECT_NE(page.find("[12]<ul class=\"day-entries\"><li class=\"appointment\">" +
                      Appointment(day12, "7", 40, 2, 97, lists) +
                      "<span class=\"time\">10:00</span> A&amp;B &lt;i&gt;&quot;x&#39;y&quot;&lt;/i&gt;</A></li>"
                      "<li class=\"timed-note\">" + Note(day12, "7", "60", 100, lists) +
                      "<span class=\"time\">15:00</span> " + Ellipsis + "</A></li>"
                      "<li class=\"timed-note\">" + Note(day12, "7", "60", 98, lists) +
                      "<span class=\"time\">15:00</span> Call back</A></li>"
                      "<li class=\"more\"><a href=\"" + Script +
                      "?view=Day&amp;day=12&amp;month=March&amp;year=1997&amp;userid=7&amp;"
                      "useridlist=7,%22%3E%3Cb%3E%26x&amp;groupidlist=0\">+1 more"
                      "<span class=\"visually-hidden\"> on 12 March</span></a></li></ul>\r\n"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("[13]<ul class=\"day-entries\"><li class=\"day-note\">" +
                      Note("year=1997&month=March&day=13", "7", "None", 101, lists) +
                      "Stra\xC3\x9F" "enbahnhaltestelle" + Ellipsis + "</A></li></ul>\r\n"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_EQ(page.find("<i>"), std::string::npos);
}

TEST(PagesMonthSiteTemplate, ListsEntriesUnderTheirDaysNumber) {
  AdminSite site;
  Store store{site};
  site.AddUser(7, "Berg, Anna", "anna");
  site.CopySiteTemplates();
  store.Appointment(7, 1997, 3, 5, 36, 4, 90, "Team meeting");
  store.Participants(90, {7});
  const RunResult r = site.Get("view=Month&userid=7&useridlist=7&groupidlist=0&month=March&year=1997");
  ASSERT_EQ(r.Out, Location("/diary/7/month.htm"));
  const std::string page = site.ReadFile("diary/7/month.htm");
  EXPECT_EQ(page.find("***"), std::string::npos) << "a placeholder was left";
  EXPECT_NE(page.find("value=\"5\">\r\n<ul class=\"day-entries\"><li class=\"appointment\">" +
                      Appointment("year=1997&month=March&day=5", "7", 36, 4, 90,
                                  "useridlistview=7&groupidlistview=0") +
                      "<span class=\"time\">09:00</span> Team meeting</A></li></ul>\r\n</td>"),
            std::string::npos)
      << page;
  // Days without entries keep the cell as it was.
  EXPECT_NE(page.find("value=\"6\">\r\n</td>"), std::string::npos);
}

}  // namespace
