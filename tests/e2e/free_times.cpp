// Free times on the conflict page, through the built program: a clashing add lists
// the next starts at which every participant is free, each opening the filled form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/views_store.h"
#include "e2e/writer_requests.h"
#include "support/Harness.h"

using namespace writer_e2e;

namespace {

// One appointment already in a diary before the clash. Times count in quarter hours from midnight,
// so slot 40 with length 4 runs from 10:00 to 11:00.
struct BusySpan {
  // Either a user's id or a group's: the Sales row puts an appointment in the group's own diary.
  int32_t Owner;
  When Start;
  // In quarter hours, and it may run past the end of the day: slot 88 with length 16 ends at 02:00
  // the next day.
  int Length;
};

// One row of the table: the site's settings, what is already booked, the add that must clash, and
// the item texts it should lead to. At least one busy span has to overlap Start for one of the
// participants, or the add succeeds and no conflict page is written.
struct Case {
  const char* Name;
  // Days are numbered from 1 for Monday: "2,4" gives Tuesdays and Thursdays.
  std::string Days, Hours;  // orvo.ini [site] WorkingDays, WorkingHours; "" for the default
  std::vector<BusySpan> Busy;
  When Start;
  // In quarter hours, like the length of a busy span.
  int Duration;
  // Comma-separated ids as the request carries them; "0" stands for no group.
  std::string Users, Groups;
  std::vector<std::string> Expected;
};

// The id that stands for the group in diaries and in the group list of a request, not the plain 1
// it is added with.
const int32_t Sales = AdminSite::GroupId(1);

// Three users and the group Sales, whose membership file names user 3.
struct ClashSite {
  AdminSite site;
  // Must stay below site: members are built in the order they are declared, and the store is
  // handed the site.
  views_test::Store store{site};

  ClashSite() {
    site.AddUser(1, "Berg, Anna", "anna");
    site.AddUser(2, "Alm, Per", "per");
    site.AddUser(3, "Lund, Eva", "eva");
    site.AddGroup(1, "Sales");
    // Makes user 3 a participant through the group alone, so a row can name just Sales and still
    // be blocked by Eva's appointments.
    site.WriteMembership(std::to_string(Sales), {3});
    // The template holds the one marker and nothing else, so the page starts with the first item.
    // The link tests rely on this when they compare the beginning of the page.
    site.WriteTemplate("conflicttemplate.htm", "***FREE_TIMES***\n");
  }

  // Adds the appointment as user 1; answers the conflict page.
  std::string Clash(const Case& c) {
    // The settings are written before the request, and an empty string leaves the program's
    // default in force.
    if (!c.Days.empty()) site.SetIni("site", "WorkingDays", c.Days);
    if (!c.Hours.empty()) site.SetIni("site", "WorkingHours", c.Hours);
    // Busy entries get ids from 501 up, well away from the low numbers the program gives out
    // itself. The notes test still finds 3 as the last entry after such a span was stored.
    int32_t id = 500;
    for (const BusySpan& busy : c.Busy)
      store.Appointment(busy.Owner, busy.Start.Year, busy.Start.Month, busy.Start.Day, busy.Start.Slot, busy.Length,
                        ++id, "Busy");
    const RunResult result = site.Post(Query(AppointmentRequest("Add_Appointment", c.Start, c.Duration, c.Users, c.Groups)));
    // An EXPECT, since ASSERT cannot be used in a function that returns a value. The error code
    // goes into the message to tell why the add was refused.
    EXPECT_EQ(result.Out, Location("/diary/1/conflict.htm"))
        << (site.Exists("diary/errorcode.txt") ? site.ReadFile("diary/errorcode.txt") : "");
    // Without a page the answer is empty, so the caller's comparison fails instead of the read.
    return site.Exists("diary/1/conflict.htm") ? site.ReadFile("diary/1/conflict.htm") : "";
  }
};

// The link texts of the page's items, or the whole item when it has no link.
std::vector<std::string> ItemTexts(const std::string& page) {
  std::vector<std::string> texts;
  for (size_t at = page.find("<LI>"); at != std::string::npos; at = page.find("<LI>", at + 4)) {
    // An item ends at the next item or at the line break, whichever comes first. A search that
    // finds nothing gives npos, the largest value, so the other one wins; if both fail, the item
    // takes the rest of the page.
    const size_t end = std::min(page.find("<LI>", at + 4), page.find("\r\n", at));
    std::string item = page.substr(at + 4, end - at - 4);
    const size_t open = item.find("\">");
    // Cuts from behind the opening tag to the closing one. The sentence saying that no time is
    // free has no link and is kept whole.
    if (item.rfind("<A HREF", 0) == 0 && open != std::string::npos)
      item = item.substr(open + 2, item.find("</A>") - open - 2);
    texts.push_back(item);
  }
  return texts;
}

// The rows expect up to three starts on the day of the clash, each an hour after the one before or
// later, then the earliest start on each of the next five working days.
TEST(FreeTimes, LaterTheSameDayThenTheFirstOnEachOfTheNextWorkingDays) {
  // Together with the hours 00:00-24:00 this lets an appointment run over midnight and start on a
  // weekend, which the default days and hours rule out.
  const std::string allWeek = "1,2,3,4,5,6,7";
  // In the first row Per is busy 10:00-11:00 and Anna 12:00-17:00 (48 + 20 = slot 68). An hour
  // fits exactly at 11:00 and again at 17:00, ending with the default working day at 18:00. In the
  // last row 41 quarters exceed the 40 between 08:00 and 18:00, so no day can hold them.
  const Case cases[] = {
      {"a gap exactly as long as the appointment, and the end of working hours",
       "", "",
       {{2, {2024, 3, 5, 40}, 4}, {1, {2024, 3, 5, 48}, 20}},
       {2024, 3, 5, 40}, 4, "1,2", "0",
       {"Tuesday 5 March 2024, 11:00 - 12:00", "Tuesday 5 March 2024, 17:00 - 18:00",
        "Wednesday 6 March 2024, 08:00 - 09:00", "Thursday 7 March 2024, 08:00 - 09:00",
        "Friday 8 March 2024, 08:00 - 09:00", "Monday 11 March 2024, 08:00 - 09:00",
        "Tuesday 12 March 2024, 08:00 - 09:00"}},
      {"the same day an hour apart at most three times",
       "", "",
       {{2, {2024, 3, 5, 40}, 1}},
       {2024, 3, 5, 40}, 2, "1,2", "0",
       {"Tuesday 5 March 2024, 10:15 - 10:45", "Tuesday 5 March 2024, 11:15 - 11:45",
        "Tuesday 5 March 2024, 12:15 - 12:45", "Wednesday 6 March 2024, 08:00 - 08:30",
        "Thursday 7 March 2024, 08:00 - 08:30", "Friday 8 March 2024, 08:00 - 08:30",
        "Monday 11 March 2024, 08:00 - 08:30", "Tuesday 12 March 2024, 08:00 - 08:30"}},
      {"busy through a group's membership file, and the group itself",
       "", "",
       {{3, {2024, 3, 5, 40}, 24}, {Sales, {2024, 3, 5, 68}, 2}, {3, {2024, 3, 6, 32}, 8}},
       {2024, 3, 5, 40}, 4, "1", std::to_string(Sales),
       {"Tuesday 5 March 2024, 16:00 - 17:00", "Wednesday 6 March 2024, 10:00 - 11:00",
        "Thursday 7 March 2024, 08:00 - 09:00", "Friday 8 March 2024, 08:00 - 09:00",
        "Monday 11 March 2024, 08:00 - 09:00", "Tuesday 12 March 2024, 08:00 - 09:00"}},
      {"across midnight and 31 December into the next year's file",
       allWeek, "00:00-24:00",
       {{2, {2024, 12, 31, 72}, 16}, {1, {2025, 1, 1, 10}, 2}},
       {2024, 12, 31, 72}, 16, "1,2", "0",
       {"Tuesday 31 December 2024, 22:00 - Wednesday 1 January 2025, 02:00",
        "Wednesday 1 January 2025, 03:00 - 07:00", "Thursday 2 January 2025, 00:00 - 04:00",
        "Friday 3 January 2025, 00:00 - 04:00", "Saturday 4 January 2025, 00:00 - 04:00",
        "Sunday 5 January 2025, 00:00 - 04:00"}},
      {"over the absent 29 February of a common year",
       allWeek, "00:00-24:00",
       {{2, {2023, 2, 28, 88}, 16}},
       {2023, 2, 28, 88}, 4, "1,2", "0",
       {"Wednesday 1 March 2023, 02:00 - 03:00", "Thursday 2 March 2023, 00:00 - 01:00",
        "Friday 3 March 2023, 00:00 - 01:00", "Saturday 4 March 2023, 00:00 - 01:00",
        "Sunday 5 March 2023, 00:00 - 01:00"}},
      {"a Friday evening goes on to the next week",
       "", "",
       {{2, {2024, 3, 8, 68}, 1}},
       {2024, 3, 8, 68}, 8, "1,2", "0",
       {"Monday 11 March 2024, 08:00 - 10:00", "Tuesday 12 March 2024, 08:00 - 10:00",
        "Wednesday 13 March 2024, 08:00 - 10:00", "Thursday 14 March 2024, 08:00 - 10:00",
        "Friday 15 March 2024, 08:00 - 10:00"}},
      {"working days and hours from orvo.ini",
       "2,4", "09:30-12:00",
       {{2, {2024, 3, 5, 38}, 1}},
       {2024, 3, 5, 38}, 8, "1,2", "0",
       {"Tuesday 5 March 2024, 09:45 - 11:45", "Thursday 7 March 2024, 09:30 - 11:30",
        "Tuesday 12 March 2024, 09:30 - 11:30", "Thursday 14 March 2024, 09:30 - 11:30",
        "Tuesday 19 March 2024, 09:30 - 11:30", "Thursday 21 March 2024, 09:30 - 11:30"}},
      {"longer than a working day: none",
       "", "",
       {{2, {2024, 3, 5, 40}, 1}},
       {2024, 3, 5, 40}, 41, "1,2", "0",
       {"No time in the next 60 days is free for everyone for the whole appointment within working hours."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Built anew for each row, because settings and stored entries would otherwise carry over and
    // block times in the next one.
    ClashSite clash;
    EXPECT_EQ(ItemTexts(clash.Clash(c)), c.Expected);
  }
}

// Each clash names who, from when to when, and the text of the appointment in the way.
TEST(FreeTimes, ClashItemsSayWhatAndUntilWhen) {
  ClashSite clash;
  // Replaces the free times template from the constructor, so the page lists the clashes instead.
  clash.site.WriteTemplate("conflicttemplate.htm", "***USER_CONFLICTS***\n");
  // Ends at slot 46, 11:30. The markup and the ampersand in the text must come out escaped on the
  // page.
  clash.store.Appointment(2, 2024, 3, 5, 40, 6, 701, "<b>Budget</b> & co");
  // Starts the evening before the requested day: 88 + 56 = 144, which is 96 + 48, so it ends at
  // 12:00 on the 5th and still covers 10:00. Its end falls on another day, so the item has to name
  // that date too.
  clash.store.Appointment(3, 2024, 3, 4, 88, 56, 702, "Night shift");
  // Busy is empty because the spans above needed texts of their own, which Clash does not give.
  // Expected is not read here.
  Case c{"", "", "", {}, {2024, 3, 5, 40}, 4, "1,2,3", "0", {}};
  const std::string page = clash.Clash(c);
  EXPECT_NE(page.find("<LI><B>Per Alm</B> has an appointment at 10:00 on 5 March 2024 until 11:30: "
                      "&ldquo;&lt;b&gt;Budget&lt;/b&gt; &amp; co&rdquo; (<A HREF = "),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<LI><B>Eva Lund</B> has an appointment at 22:00 on 4 March 2024 until 12:00 on 5 March "
                      "2024: &ldquo;Night shift&rdquo; (<A HREF = "),
            std::string::npos)
      << page;
}

TEST(FreeTimes, EachLinksToTheFilledAppointmentForm) {
  ClashSite clash;
  AdminSite& site = clash.site;
  site.CopySiteTemplates();
  // Has to come after the copying, which brings the site's own conflict page along.
  site.WriteTemplate("conflicttemplate.htm", "***FREE_TIMES***\n");
  Case c{"", "", "", {{2, {2024, 3, 5, 40}, 4}}, {2024, 3, 5, 40}, 6, "1,2", "0", {}};
  const std::string page = clash.Clash(c);
  // Per is free from slot 44, so the six quarters run 11:00-12:30. The last field, clashnotes=1-1,
  // is the first and last id of the notes the clashing add was stored as, here the single entry 1.
  const std::string href = "<LI><A HREF = \"/diary/orvo.cgi?view=Add_Appointment&amp;userid=1&amp;year=2024&amp;"
                           "month=March&amp;day=5&amp;timeslot=44&amp;duration=6&amp;entryid=None&amp;viewold=Week&amp;"
                           "useridlist=1,2&amp;groupidlist=0&amp;useridlistview=1,2&amp;groupidlistview=0&amp;"
                           "entry=Meeting&amp;clashnotes=1-1\">Tuesday 5 March 2024, 11:00 - 12:30</A>";
  ASSERT_EQ(page.substr(0, href.size()), href) << page;

  // Takes the address from behind the question mark to the closing quote, then turns each escaped
  // ampersand back into a plain one, as a browser does before it follows the link.
  std::string query = href.substr(href.find('?') + 1, href.find("\">") - href.find('?') - 1);
  for (size_t at; (at = query.find("&amp;")) != std::string::npos;) query.replace(at, 5, "&");
  ASSERT_EQ(site.Get(query).Out, Location("/diary/1/appointment.htm"));
  const std::string form = site.ReadFile("diary/1/appointment.htm");
  // Slot 44 has to be split into hour 11 and minute 00 for the form's separate fields.
  for (const std::string shown : {"name=\"timehours\" min=\"0\" max=\"23\" required value=\"11\"",
                                  "<option selected>00</option>", ">Meeting</textarea>",
                                  "name=\"year\" min=\"1\" max=\"9999\" required value=\"2024\"",
                                  // Both participants stay ticked.
                                  "name=\"useridlist\" value=\"1\" checked>",
                                  "name=\"useridlist\" value=\"2\" checked>"})
    EXPECT_NE(form.find(shown), std::string::npos) << shown;
}

// After a clashing change a free time opens the change form of the same entry, which
// carries where the entry stands, so that saving moves it.
TEST(FreeTimes, AfterAChangeEachLinksToTheChangeFormOfTheEntry) {
  ClashSite clash;
  AdminSite& site = clash.site;
  site.CopySiteTemplates();
  site.WriteTemplate("conflicttemplate.htm", "***FREE_TIMES***\n");
  clash.store.Appointment(2, 2024, 3, 5, 40, 4, 501, "Busy");
  // Anna's own entry 7 at 08:00-09:00, the one to be changed; the entry above it blocks the new
  // time in Per's diary.
  clash.store.Appointment(1, 2024, 3, 5, 32, 4, 7, "Draft");
  const When stored{2024, 3, 5, 32};
  // Asks for 10:00-11:30 with both users, while the old fields say where entry 7 stands now: its
  // start, length 4, id and the one user 1.
  const RunResult result =
      site.Post(Query(WithOld(AppointmentRequest("Edit_Appointment", {2024, 3, 5, 40}, 6, "1,2"), stored, 4, 7, "1")));
  ASSERT_EQ(result.Out, Location("/diary/1/conflict.htm"));
  const std::string page = site.ReadFile("diary/1/conflict.htm");
  // Unlike the link after an add, this one names entry 7 and its old place and has no clashnotes,
  // since a clashing change stores nothing.
  const std::string href = "<LI><A HREF = \"/diary/orvo.cgi?view=Edit_Appointment&amp;userid=1&amp;year=2024&amp;"
                           "month=March&amp;day=5&amp;timeslot=44&amp;duration=6&amp;entryid=7&amp;viewold=Week&amp;"
                           "useridlist=1,2&amp;groupidlist=0&amp;useridlistview=1,2&amp;groupidlistview=0&amp;"
                           "entry=Meeting&amp;yearold=2024&amp;monthold=March&amp;dayold=5&amp;startold=32&amp;"
                           "durationold=4&amp;useridlistold=1&amp;groupidlistold=0\">Tuesday 5 March 2024, 11:00 - 12:30</A>";
  ASSERT_EQ(page.substr(0, href.size()), href) << page;

  std::string query = href.substr(href.find('?') + 1, href.find("\">") - href.find('?') - 1);
  for (size_t at; (at = query.find("&amp;")) != std::string::npos;) query.replace(at, 5, "&");
  ASSERT_EQ(site.Get(query).Out, Location("/diary/1/appointment.htm"));
  const std::string form = site.ReadFile("diary/1/appointment.htm");
  // The selected 30 belongs to the length: six quarters are 1 hour 30, while the start is 11:00.
  for (const std::string shown : {// where the entry stands
                                  "name=\"yearold\" value=\"2024\"", "name=\"dayold\" value=\"5\"",
                                  "name=\"startold\" value=\"32\"", "name=\"durationold\" value=\"4\"",
                                  "name=\"entryidold\" value=\"7\"", "name=\"useridlistold\" value=\"1\"",
                                  // where it goes, as changed
                                  "name=\"timehours\" min=\"0\" max=\"23\" required value=\"11\"",
                                  "<option selected>30</option>", ">Meeting</textarea>",
                                  "name=\"useridlist\" value=\"2\" checked>", "value=\"Edit_Appointment\">Save"})
    EXPECT_NE(form.find(shown), std::string::npos) << shown;
  // The stored entry is untouched until the form is saved.
  EXPECT_TRUE(site.Exists("diary/1/" + AppointmentName(stored, 7)));
}

// The notes a clashing add was stored as go when the appointment is saved at a free
// time, with their marks and participants files; other notes and entries stay.
TEST(FreeTimes, SavingAtAFreeTimeReplacesTheNotesOfTheClashingAdd) {
  ClashSite clash;
  AdminSite& site = clash.site;
  site.CopySiteTemplates();
  clash.store.Appointment(2, 2024, 3, 5, 40, 4, 501, "Busy");
  // Another note in the same slot as the clash note, and the clash running over midnight.
  ASSERT_EQ(site.Post(Query(TimedNoteRequest("Add_Note", {2024, 3, 4, 90}, "1"))).Out, Location("/diary/1/week.htm"));
  // Twelve quarters from slot 90 run from 22:30 to 01:30, so the add becomes two notes, one at
  // 22:30 on the 4th and one at slot 0 on the 5th. Per's hour from 23:00 causes the clash.
  const Case overnight{"", "", "", {{2, {2024, 3, 4, 92}, 4}}, {2024, 3, 4, 90}, 12, "1,2", "0", {}};
  clash.Clash(overnight);
  ASSERT_EQ(LastEntry(site), 3);  // the note 1, the clash notes 2 and 3
  ASSERT_TRUE(site.Exists("diary/1/" + NoteName({2024, 3, 5, 0}, 3)));

  // Saves at 11:00, when Per's other appointment has just ended, and names both notes as a run of
  // ids. The appointment itself becomes entry 4.
  const RunResult saved = site.Post(Query(
      With(AppointmentRequest("Add_Appointment", {2024, 3, 5, 44}, 12, "1,2"), "clashnotes", "2-3")));
  ASSERT_EQ(saved.Out, Location("/diary/1/week.htm"));
  // The notes were stored for both participants, so they have to go from both diaries.
  for (const std::string folder : {"diary/1/", "diary/2/"}) {
    EXPECT_FALSE(site.Exists(folder + NoteName({2024, 3, 4, 90}, 2))) << folder;
    EXPECT_FALSE(site.Exists(folder + NoteName({2024, 3, 5, 0}, 3))) << folder;
    EXPECT_TRUE(site.Exists(folder + AppointmentName({2024, 3, 5, 44}, 4))) << folder;
  }
  EXPECT_FALSE(site.Exists("diary/entry_2.data"));
  EXPECT_FALSE(site.Exists("diary/entry_3.data"));
  // The other note keeps its text and its mark; the mark of the next day's note is gone.
  EXPECT_EQ(site.ReadFile("diary/1/" + NoteName({2024, 3, 4, 90}, 1)), "Meeting");
  const std::string year = site.ReadFile("diary/1/year2024.bin");
  // The mark belongs to the slot, not to one note: note 2 is gone, but note 1 still stands at
  // 22:30 and needs it. Slot 0 of the 5th held note 3 alone, so its mark is cleared.
  EXPECT_EQ(Nibble(year, SlotIndex(3, 4, 90)) & 0x1, 0x1);
  EXPECT_EQ(Nibble(year, SlotIndex(3, 5, 0)) & 0x1, 0);
  // Note 1 was added for Anna alone and must not turn up in Per's diary.
  EXPECT_FALSE(site.Exists("diary/2/" + NoteName({2024, 3, 4, 90}, 1)));

  // Ids that name no clash notes, or more than a run can take, change nothing more.
  for (const char* ids : {"x", "3-2", "0-1", "1-400"}) {
    const RunResult refused = site.Post(Query(
        With(AppointmentRequest("Add_Appointment", {2024, 3, 6, 44}, 4, "1"), "clashnotes", ids)));
    EXPECT_EQ(refused.Out, Location("/diary/error004.htm")) << ids;
  }
  EXPECT_EQ(site.ReadFile("diary/1/" + NoteName({2024, 3, 4, 90}, 1)), "Meeting");
}

}  // namespace
