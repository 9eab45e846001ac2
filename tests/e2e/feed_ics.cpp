// The iCalendar feed through the built program, read back by a real iCalendar parser
// (tests/e2e/ical_dump.py, Python's icalendar module).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "e2e/views_store.h"
#include "support/Harness.h"

using namespace views_test;

namespace {

const int32_t Sales = AdminSite::GroupId(3);
const std::string SalesText = std::to_string(Sales);
const std::string Dumper = std::string(SITE_SOURCE_DIR) + "/../tests/e2e/ical_dump.py";

struct DayItem {
  int Year, Month, Day;
  std::string Iso() const {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", Year, Month, Day);
    return text;
  }
};

// Today (as orvo sees it) moved by offset days.
DayItem DayFromToday(int offset) {
  const TodayDate today = Today();
  int month = 1;
  while (MonthName[static_cast<size_t>(month - 1)] != today.Month) ++month;
  using namespace std::chrono;
  const year_month_day date{sys_days(year(std::stoi(today.Year)) / month / std::stoi(today.Day)) + days(offset)};
  return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day()))};
}

class Feed : public ::testing::Test {
 protected:
  AdminSite site;
  Store store{site};

  void SetUp() override {
    site.AddUser(7, "Berg, Anna", "anna");
    site.AddUser(12, "Alm, Per", "per");
    site.AddGroup(3, "Sales");
    site.SetIni("site", "TimeZone", "Europe/Berlin");
    site.SetIni("site", "Name", "diary.example");
  }

  void Appointment(int32_t owner, const DayItem& day, int slot, int length, int32_t id, const std::string& text) {
    store.Appointment(owner, day.Year, day.Month, day.Day, slot, length, id, text);
  }

  // Requests the feed as user 7 and answers what the parser read from the calendar answered.
  std::string Parsed(const std::string& query) {
    const RunResult result = site.Get("view=Feed&userid=7" + query);
    site.WriteFile("answered.ics", CalendarOf(result));
    const RunResult dump = RunProgram("/usr/bin/python3", {Dumper, site.Root + "answered.ics"}, {}, "");
    EXPECT_EQ(dump.Status, 0) << dump.Out << dump.Err;
    return dump.Out;
  }

  // The calendar a feed answer carries, after checking that orvo answered it itself.
  std::string CalendarOf(const RunResult& result) {
    const size_t end = result.Out.find("\r\n\r\n");
    EXPECT_NE(end, std::string::npos) << result.Out
                                      << (site.Exists("diary/errorcode.txt") ? site.ReadFile("diary/errorcode.txt") : "");
    if (end == std::string::npos) return "";
    EXPECT_EQ(result.Out.rfind("Content-Type: text/calendar; charset=utf-8\r\nETag: \"", 0), 0u) << result.Out;
    return result.Out.substr(end + 4);
  }
};

// The value of a header line of an answer ("" when absent).
std::string HeaderOf(const std::string& answer, const std::string& name) {
  const std::string head = answer.substr(0, answer.find("\r\n\r\n") + 2);
  const size_t at = head.find(name + ": ");
  if (at == std::string::npos) return "";
  const size_t value = at + name.size() + 2;
  return head.substr(value, head.find("\r\n", value) - value);
}

std::string Head(const std::string& calname) {
  return "VERSION 2.0\nPRODID yes\nCALNAME '" + calname + "'\nZONES Europe/Berlin\n";
}

// People as the dump shows ATTENDEE lines: name, type, and a name-based UUID URN.
std::string People(std::initializer_list<std::string> names) {
  std::string people;
  for (const std::string& name : names)
    people += (people.empty() ? "" : ";") + name + (name == "Sales" ? "/GROUP/urn" : "/INDIVIDUAL/urn");
  return people;
}

std::string Event(const std::string& uid, const std::string& start, const std::string& end, const std::string& transp,
                  const std::string& summary, const std::string& description, const std::string& people,
                  int sequence = 0) {
  return "EVENT " + uid + "@diary.example|start=" + start + "|end=" + end + "|transp=" + transp +
         "|stamp=utc|offsets=ok|summary=" + summary + "|description=" + description +
         "|sequence=" + std::to_string(sequence) + "|modified=utc|attendees=" + people + "\n";
}

std::string Event(int32_t id, const std::string& start, const std::string& end, const std::string& transp,
                  const std::string& summary, const std::string& description, const std::string& people) {
  return Event(std::to_string(id), start, end, transp, summary, description, people);
}

TEST_F(Feed, EveryEntryKindOnceWithItsTextsParticipantsAndZone) {
  const DayItem soon = DayFromToday(1), later = DayFromToday(2), third = DayFromToday(3);
  const DayItem yearEnd{DayFromToday(0).Year, 12, 31};
  // Shared by user 7 and Sales, both shown: one event.
  // Typed as two lines: the form's line break is stored as "<BR>" and the CR LF sent.
  for (int32_t owner : {7, Sales}) Appointment(owner, soon, 40, 6, 41, "Budget, plan; review<BR>\r\nCafé Zürich – 東京");
  store.Participants(41, {7, Sales});
  store.TimedNote(7, later.Year, later.Month, later.Day, 37, 60, "Call Per\\back");
  store.Participants(60, {7});
  store.DayNote(12, third.Year, third.Month, third.Day, 70, "Holiday");
  store.Participants(70, {12});
  // 23:00 on 31 December for three hours: into the next year's file.
  Appointment(12, yearEnd, 92, 12, 80, "Year end watch");
  store.Participants(80, {12});
  // Long enough to be folded many times, with two-octet characters at every fold.
  std::string accents = "x";
  for (int i = 0; i < 150; ++i) accents += "é";
  Appointment(12, soon, 32, 4, 90, accents);
  store.Participants(90, {12});
  // A text without its start mark, left by an interrupted action, is no appointment.
  site.WriteFile("diary/7/" + std::to_string(soon.Year) + "_" + std::to_string(0) + "_99.appt", "Orphan");

  const std::string parsed = Parsed("&useridlist=7,12&groupidlist=" + SalesText);

  const std::string end = std::to_string(yearEnd.Year + 1) + "-01-01T02:00:00 Europe/Berlin";
  std::vector<std::string> events = {
      Event(90, soon.Iso() + "T08:00:00 Europe/Berlin", soon.Iso() + "T09:00:00 Europe/Berlin", "-",
            "'" + accents + "'", "'" + accents + "'", People({"Per Alm"})),
      Event(41, soon.Iso() + "T10:00:00 Europe/Berlin", soon.Iso() + "T11:30:00 Europe/Berlin", "-",
            "'Budget, plan; review'", "'Budget, plan; review\\nCafé Zürich – 東京'", People({"Anna Berg", "Sales"})),
      // A note takes its quarter hour.
      Event(60, later.Iso() + "T09:15:00 Europe/Berlin", later.Iso() + "T09:30:00 Europe/Berlin", "TRANSPARENT",
            "'Call Per\\\\back'", "'Call Per\\\\back'", People({"Anna Berg"})),
      Event(70, third.Iso(), DayFromToday(4).Iso(), "TRANSPARENT", "'Holiday'", "'Holiday'", People({"Per Alm"})),
      Event(80, std::to_string(yearEnd.Year) + "-12-31T23:00:00 Europe/Berlin", end, "-", "'Year end watch'",
            "'Year end watch'", People({"Per Alm"})),
  };
  // The year-end run may fall before the others when today is late in December.
  std::string expected = Head("Diary: Anna Berg, Per Alm, Sales");
  std::vector<std::string> ordered = events;
  if (yearEnd.Iso() < soon.Iso()) std::rotate(ordered.begin(), ordered.end() - 1, ordered.end());
  for (const std::string& event : ordered) expected += event;
  EXPECT_EQ(parsed, expected);
}

TEST_F(Feed, RangeCountsWholeDaysBackAndAhead) {
  for (int offset : {-3, -2, 3, 4}) {
    const DayItem day = DayFromToday(offset);
    Appointment(7, day, 0, 4, 100 + offset, "Day " + std::to_string(offset));
    store.Participants(100 + offset, {7});
  }
  // A run from before the range into it belongs to the feed.
  Appointment(12, DayFromToday(-5), 88, 96 * 3, 200, "Trip");
  store.Participants(200, {12});

  const std::string parsed = Parsed("&useridlist=7,12&groupidlist=0&daysback=2&daysahead=3");

  std::string ids;
  for (size_t at = 0; (at = parsed.find("EVENT ", at)) != std::string::npos; at += 6)
    ids += parsed.substr(at + 6, parsed.find('@', at) - at - 6) + " ";
  EXPECT_EQ(ids, "200 98 103 ");
}

TEST_F(Feed, OutOfRangeOrMalformedNumbersAreRefused) {
  for (const std::string query : {"&daysback=-1", "&daysahead=1097", "&daysback=600&daysahead=497", "&daysback=x",
                                  "&entryid=0", "&entryid=abc"}) {
    EXPECT_EQ(site.Get("view=Feed&userid=7" + query).Out, Location("/diary/error004.htm")) << query;
  }
  EXPECT_NE(CalendarOf(site.Get("view=Feed&userid=7&daysback=600&daysahead=496")), "");
}

TEST_F(Feed, OneEntryWhereverItLiesAndThePreferredDiariesByDefault) {
  int common = DayFromToday(0).Year + 5;
  while (Leap(common)) ++common;
  const DayItem farAway{common, 2, 28};
  Appointment(12, farAway, 92, 8, 300, "Far away");  // over the absent 29 February
  store.Participants(300, {12});
  // Summer time: the zone's daylight observance must give its offset.
  const DayItem today = DayFromToday(0);
  const DayItem july{today.Month < 7 ? today.Year : today.Year + 1, 7, 1};
  Appointment(12, july, 40, 4, 301, "Other");
  store.Participants(301, {12});
  site.WriteFile("admin/7.ini", "[View]\r\nusers=12\r\ngroups=0\r\n");

  const std::string one = Parsed("&entryid=300&useridlist=12&groupidlist=0");
  const std::string day = farAway.Iso();
  EXPECT_EQ(one, Head("Diary: Per Alm") + Event(300, day + "T23:00:00 Europe/Berlin",
                                                 std::to_string(farAway.Year) + "-03-01T01:00:00 Europe/Berlin", "-",
                                                 "'Far away'", "'Far away'", People({"Per Alm"})));

  const std::string preferred = Parsed("");
  EXPECT_NE(preferred.find("CALNAME 'Diary: Per Alm'"), std::string::npos) << preferred;
  EXPECT_NE(preferred.find("EVENT 301@diary.example|start=" + july.Iso() + "T10:00:00 Europe/Berlin|end=" +
                           july.Iso() + "T11:00:00 Europe/Berlin|transp=-|stamp=utc|offsets=ok|"),
            std::string::npos)
      << preferred;
}

TEST_F(Feed, FileIsCrLfEndedAndFoldedAtSeventyFiveOctets) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "ab€";
  Appointment(7, DayFromToday(1), 40, 4, 41, text);
  store.Participants(41, {7});
  const std::string file = CalendarOf(site.Get("view=Feed&userid=7&useridlist=7&groupidlist=0"));
  EXPECT_EQ(file.rfind("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n", 0), 0u);
  EXPECT_EQ(file.substr(file.size() - 15), "END:VCALENDAR\r\n");
  // The SUMMARY line: 8 octets of name, then 180 octets of text, cut before a "€" never inside it.
  const size_t summary = file.find("SUMMARY:");
  ASSERT_NE(summary, std::string::npos);
  std::string expected = "SUMMARY:";
  size_t octets = 8;
  for (int i = 0; i < 60; ++i) {
    for (const std::string piece : {"a", "b", "€"}) {
      const size_t room = 75;
      if (octets + piece.size() > room) {
        expected += "\r\n ";
        octets = 1;
      }
      expected += piece;
      octets += piece.size();
    }
  }
  EXPECT_EQ(file.substr(summary, expected.size() + 2), expected + "\r\n");
}

TEST_F(Feed, AnsweredItselfWithValidatorsAndNotModifiedForTheClientsCopy) {
  Appointment(7, DayFromToday(1), 40, 4, 41, "Planning");
  store.Participants(41, {7});
  const std::string query = "view=Feed&userid=7&useridlist=7&groupidlist=0";
  const RunResult first = site.Get(query);
  const std::string calendar = CalendarOf(first);
  ASSERT_NE(calendar.find("SUMMARY:Planning"), std::string::npos) << calendar;
  const std::string tag = HeaderOf(first.Out, "ETag");
  ASSERT_EQ(tag.size(), 18u) << first.Out;
  EXPECT_EQ(HeaderOf(first.Out, "Cache-Control"), "private, no-cache");
  // No page file: the user's folder holds nothing new.
  EXPECT_FALSE(site.Exists("diary/7/feed.ics"));
  EXPECT_FALSE(site.Exists("diary/7/p"));

  const std::string notModified = "Status: 304 Not Modified\r\nETag: " + tag + "\r\n";
  for (const std::string& sent : {tag, "\"other\", W/" + tag, std::string("*")}) {
    const RunResult again = site.Get(query, {{"HTTP_IF_NONE_MATCH", sent}});
    EXPECT_EQ(again.Out.rfind(notModified, 0), 0u) << sent << "\n" << again.Out;
    EXPECT_EQ(again.Out.substr(again.Out.size() - 4), "\r\n\r\n") << "a 304 has no body: " << again.Out;
  }
  EXPECT_EQ(CalendarOf(site.Get(query, {{"HTTP_IF_NONE_MATCH", "\"0000000000000000\""}})), calendar);

  // A change of the diary changes the tag.
  Appointment(7, DayFromToday(2), 40, 4, 42, "Review");
  store.Participants(42, {7});
  const RunResult changed = site.Get(query, {{"HTTP_IF_NONE_MATCH", tag}});
  EXPECT_NE(CalendarOf(changed).find("SUMMARY:Review"), std::string::npos);
  EXPECT_NE(HeaderOf(changed.Out, "ETag"), tag);
}

TEST_F(Feed, IfModifiedSinceAnswersNotModifiedOnlyForAFeedUnchangedSinceThen) {
  Appointment(7, DayFromToday(1), 40, 4, 41, "Planning");
  store.Participants(41, {7});
  const std::string query = "view=Feed&userid=7&useridlist=7&groupidlist=0";
  // A change less than two seconds old claims no date yet: wait until the site settles.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  const RunResult first = site.Get(query);
  const std::string lastModified = HeaderOf(first.Out, "Last-Modified");
  ASSERT_EQ(lastModified.size(), 29u) << first.Out;
  EXPECT_EQ(lastModified.substr(lastModified.size() - 4), " GMT");

  EXPECT_EQ(site.Get(query, {{"HTTP_IF_MODIFIED_SINCE", lastModified}}).Out.rfind("Status: 304 Not Modified\r\n", 0),
            0u);
  EXPECT_EQ(site.Get(query, {{"HTTP_IF_MODIFIED_SINCE", "Mon, 01 Jan 2001 00:00:00 GMT"}}).Out.rfind("Content-Type:", 0),
            0u);
  EXPECT_EQ(site.Get(query, {{"HTTP_IF_MODIFIED_SINCE", "yesterday"}}).Out.rfind("Content-Type:", 0), 0u);
  // A tag that does not match decides against the date.
  EXPECT_EQ(site.Get(query, {{"HTTP_IF_MODIFIED_SINCE", lastModified}, {"HTTP_IF_NONE_MATCH", "\"x\""}})
                .Out.rfind("Content-Type:", 0),
            0u);

  // A change a moment ago: no date is claimed yet, so none can match.
  Appointment(7, DayFromToday(2), 40, 4, 42, "Review");
  const RunResult changed = site.Get(query, {{"HTTP_IF_MODIFIED_SINCE", lastModified}});
  EXPECT_NE(CalendarOf(changed).find("SUMMARY:Review"), std::string::npos);
  EXPECT_EQ(HeaderOf(changed.Out, "Last-Modified"), "");
}

}  // namespace
