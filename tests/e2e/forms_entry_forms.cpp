// The appointment, note and daily forms through the built program, with small exact
// templates.
#include <gtest/gtest.h>

#include <string>

#include "support/Harness.h"

namespace {

// Fixture for form requests made by user 1, with user 3 as a second diary owner. A test writes the
// template it needs, requests the form, checks that the answer redirects to the page in user 1's
// folder, and then compares that page byte for byte.
class EntryForms : public ::testing::Test {
 protected:
  AdminSite site;

  void SetUp() override {
    site.AddUser(1, "Ek, Ola", "ola");
    site.AddUser(3, "Berg, Anna", "anna");
  }

  // A form request of user 1; extra is appended to the parameters every form needs.
  RunResult Open(const std::string& view, const std::string& extra) {
    // The entry id is fixed to None and the old view to Week, so tests that need a real entry or
    // another view build their own query.
    return site.Get("view=" + view + "&userid=1&year=2024&month=March&day=5&entryid=None&viewold=Week" +
                    "&useridlist=1&groupidlist=0&useridlistview=1&groupidlistview=0" + extra);
  }

  // The folder is that of the user who asks, not of the entry's owner. Every request for the same
  // form writes the same file name, so read the page before sending the next request.
  std::string Page(const std::string& name) { return site.ReadFile("diary/1/" + name); }
};

// ---- appointment form ----

TEST_F(EntryForms, AppointmentStartAndDurationAsFormFields) {
  // Templates are written with LF, while the expected pages end their lines with CR LF.
  site.WriteTemplate("appointmenttemplate.htm",
                     "***TIME_HOURS***:***TIME_MINUTES*** ***DURATION_DAYS***d ***DURATION_HOURS***h "
                     "***DURATION_MINUTES***m old ***OLD_START***/***OLD_DURATION***\n");
  struct Case {
    const char* Slot;
    const char* Duration;
    const char* Shown;
  };
  // Slots and durations count quarter hours, 96 to a day. Slot 37 is 9 * 4 + 1, so 09:15; duration
  // 100 is 96 + 4, so one day and one hour; 99 leaves 3 quarters, so 45 minutes. None and a
  // negative duration show as zeros, yet the old values keep the text that was sent.
  const Case cases[] = {
      {"37", "100", "09:15 1d 1h 0m old 37/100"},
      {"40", "6", "10:00 0d 1h 30m old 40/6"},
      {"0", "0", "00:00 0d 0h 0m old 0/0"},
      {"None", "None", "00:00 0d 0h 0m old None/None"},
      {"95", "99", "23:45 1d 0h 45m old 95/99"},
      {"200", "-5", "50:00 0d 0h 0m old 200/-5"},  // formatted, not checked
  };
  for (const Case& c : cases) {
    const RunResult result = Open("Add_Appointment", std::string("&timeslot=") + c.Slot + "&duration=" + c.Duration);
    // A failed request must end the test here, otherwise the page left by the previous case would
    // be compared.
    ASSERT_EQ(result.Out, Location("/diary/1/appointment.htm")) << "slot " << c.Slot;
    EXPECT_EQ(Page("appointment.htm"), std::string(c.Shown) + "\r\n") << "slot " << c.Slot << " duration " << c.Duration;
  }
}

// Shared by the appointment and note tests. The start marker appears twice, once after other text
// and once alone on its line, so both the replacement of repeated markers and the dropping of
// emptied lines are covered.
const char* const DeleteBlockTemplate =
    "<form>***START_DELETE_COMMENT***\n"
    "***START_DELETE_COMMENT***\n"
    "<button name=\"action\" value=\"Delete\">\n"
    "***END_DELETE_COMMENT***\n"
    "***ACTION*** ***GRANULARITY***\n";

TEST_F(EntryForms, AppointmentDeleteBlockOnlyOnTheEditForm) {
  site.WriteTemplate("appointmenttemplate.htm", DeleteBlockTemplate);
  ASSERT_EQ(Open("Add_Appointment", "&timeslot=40&duration=4").Out, Location("/diary/1/appointment.htm"));
  // On the add form the markers become comment delimiters, which hides the delete button from the
  // browser while its markup stays in the page.
  EXPECT_EQ(Page("appointment.htm"),
            "<form><!--\r\n<!--\r\n<button name=\"action\" value=\"Delete\">\r\n-->\r\nAdd_Appointment 96\r\n");

  const RunResult edit = site.Get(
      "view=Edit_Appointment&userid=1&year=2024&month=March&day=5&timeslot=40&duration=4&entryid=41"
      "&viewold=Day&useridlist=1&groupidlist=0&useridlistview=1&groupidlistview=0");
  ASSERT_EQ(edit.Out, Location("/diary/1/appointment.htm"));
  // A line holding only a marker is emptied and dropped.
  EXPECT_EQ(Page("appointment.htm"), "<form>\r\n<button name=\"action\" value=\"Delete\">\r\nEdit_Appointment 96\r\n");
}

TEST_F(EntryForms, AppointmentCarriesOldValuesEscaped) {
  // The lists being edited and the lists of the view differ in the request (1,3 against 3, and a
  // group against 0), so mixing up two placeholders would show. The old view arrives URL-encoded,
  // is decoded to <b>"x" and must be escaped again for HTML.
  site.WriteTemplate("appointmenttemplate.htm",
                     "***YEAR***|***MONTH***|***DAY***|***USER_ID***|***OLD_USER_LIST***|***OLD_GROUP_LIST***|"
                     "***VIEW_USER_LIST***|***VIEW_GROUP_LIST***|***OLD_VIEW***|***OLD_ENTRY_ID***|"
                     "***ORVO_PATH***|***METHOD***\n");
  const RunResult result = site.Get(
      "view=Add_Appointment&userid=1&year=2024&month=March&day=5&timeslot=None&duration=None&entryid=None"
      "&viewold=%3Cb%3E%22x%22&useridlist=1,3&groupidlist=-268435455&useridlistview=3&groupidlistview=0");
  ASSERT_EQ(result.Out, Location("/diary/1/appointment.htm"));
  EXPECT_EQ(Page("appointment.htm"),
            "2024|March|5|1|1,3|-268435455|3|0|&lt;b&gt;&quot;x&quot;|None|/diary/orvo.cgi|Post\r\n");
}

TEST_F(EntryForms, AppointmentEditShowsTheStoredTextEscaped) {
  site.WriteTemplate("appointmenttemplate.htm", "<textarea>***DIARY_ENTRY***</textarea>\n");
  // 5 March 2024, 10:00: slot (31 + 29 + 4) * 96 + 40 of the 366-day year.
  const int slotIndex = (31 + 29 + 4) * 96 + 40;
  // The name holds the year, the quarter hour counted from 1 January (64 * 96 + 40 = 6184) and the
  // entry id. In the text, the stored "<BR>" disappears and its CR LF remains, an existing "&lt;"
  // is escaped once more to "&amp;lt;", and a placeholder typed by a user stays as text instead of
  // being filled in.
  site.WriteFile("diary/1/2024_" + std::to_string(slotIndex) + "_41.appt",
                 "Lunch <b>with</b> \"Bo\" &lt;i&gt; & 'Al'<BR>\r\nat ***USER_ID***");
  const RunResult result = site.Get(
      "view=Edit_Appointment&userid=1&year=2024&month=March&day=5&timeslot=40&duration=4&entryid=41"
      "&viewold=Week&useridlist=1&groupidlist=0&useridlistview=1&groupidlistview=0");
  ASSERT_EQ(result.Out, Location("/diary/1/appointment.htm"));
  EXPECT_EQ(Page("appointment.htm"),
            "<textarea>Lunch &lt;b&gt;with&lt;/b&gt; &quot;Bo&quot; &amp;lt;i&amp;gt; &amp; &#39;Al&#39;\r\nat ***USER_ID***"
            "</textarea>\r\n");
}

TEST_F(EntryForms, AppointmentFormWithoutTemplateAnswersError006) {
  // No template is written in this test, and the refused request must leave no page behind either.
  EXPECT_EQ(Open("Add_Appointment", "&timeslot=40&duration=4").Out, Location("/diary/error006.htm"));
  EXPECT_FALSE(site.Exists("diary/1/appointment.htm"));
}

// ---- note form ----

TEST_F(EntryForms, NoteTypesOfANewNoteATimedNoteAndADayNote) {
  site.WriteTemplate("notetemplate.htm", "<select name=\"entrytype\">***NOTE_TYPES***</select>\n***ACTION***\n");
  ASSERT_EQ(Open("Add_Note", "&timeslot=None").Out, Location("/diary/1/note.htm"));
  EXPECT_EQ(Page("note.htm"),
            "<select name=\"entrytype\"><OPTION SELECTED VALUE=\"3\">Reminder<OPTION VALUE=\"2\">Timed</select>\r\n"
            "Add_Note\r\n");

  // When editing, the time slot alone decides the single type offered. Slot 0 is midnight and
  // therefore a timed note; only None means a day note.
  ASSERT_EQ(Open("Edit_Note", "&timeslot=0").Out, Location("/diary/1/note.htm"));
  EXPECT_EQ(Page("note.htm"), "<select name=\"entrytype\"><OPTION SELECTED VALUE=\"2\">Timed</select>\r\nEdit_Note\r\n");

  ASSERT_EQ(Open("Edit_Note", "&timeslot=None").Out, Location("/diary/1/note.htm"));
  EXPECT_EQ(Page("note.htm"), "<select name=\"entrytype\"><OPTION SELECTED VALUE=\"3\">Reminder</select>\r\nEdit_Note\r\n");
}

TEST_F(EntryForms, NoteTimeAndOldStart) {
  site.WriteTemplate("notetemplate.htm", "***TIME_HOURS***:***TIME_MINUTES*** ***OLD_START*** ***GRANULARITY***\n");
  struct Case {
    const char* Slot;
    const char* Shown;
  };
  // Slot 0 and None both show 00:00, so the old start is what tells them apart. Slot 46 is 11 * 4
  // + 2, giving 11:30.
  const Case cases[] = {{"37", "09:15 37 96"}, {"0", "00:00 0 96"}, {"None", "00:00 None 96"}, {"46", "11:30 46 96"}};
  for (const Case& c : cases) {
    ASSERT_EQ(Open("Add_Note", std::string("&timeslot=") + c.Slot).Out, Location("/diary/1/note.htm"));
    EXPECT_EQ(Page("note.htm"), std::string(c.Shown) + "\r\n") << "slot " << c.Slot;
  }
}

TEST_F(EntryForms, NoteDeleteBlockOnlyOnTheEditForm) {
  site.WriteTemplate("notetemplate.htm", DeleteBlockTemplate);
  ASSERT_EQ(Open("Add_Note", "&timeslot=40").Out, Location("/diary/1/note.htm"));
  EXPECT_EQ(Page("note.htm"), "<form><!--\r\n<!--\r\n<button name=\"action\" value=\"Delete\">\r\n-->\r\nAdd_Note 96\r\n");
  // The entry id is still None here, so it is the view name that uncovers the delete block.
  ASSERT_EQ(Open("Edit_Note", "&timeslot=40").Out, Location("/diary/1/note.htm"));
  EXPECT_EQ(Page("note.htm"), "<form>\r\n<button name=\"action\" value=\"Delete\">\r\nEdit_Note 96\r\n");
}

TEST_F(EntryForms, NoteEditShowsTheStoredTimedNote) {
  site.WriteTemplate("notetemplate.htm", "***DIARY_ENTRY***|***OLD_ENTRY_ID***|***OLD_VIEW***\n");
  const int slotIndex = (31 + 29 + 4) * 96 + 37;
  // The note lies in user 3's folder at slot 64 * 96 + 37 = 6181, while the page is written for
  // user 1.
  site.WriteFile("diary/3/2024_" + std::to_string(slotIndex) + "_52.note", "Call <Per>");
  // The first user of the list owns the text that is shown.
  const RunResult result = site.Get(
      "view=Edit_Note&userid=1&year=2024&month=March&day=5&timeslot=37&entryid=52&viewold=Day"
      "&useridlist=3,1&groupidlist=0&useridlistview=1&groupidlistview=0");
  ASSERT_EQ(result.Out, Location("/diary/1/note.htm"));
  EXPECT_EQ(Page("note.htm"), "Call &lt;Per&gt;|52|Day\r\n");
}

// ---- daily form ----

TEST_F(EntryForms, DailyDurationAndItsOldValue) {
  // Here the duration counts whole days, so 3 stays 3, and None gives one day rather than the zero
  // of the appointment form. The brackets make an empty text visible.
  site.WriteTemplate("dailytemplate.htm", "***DURATION_DAYS***|***OLD_DURATION***|[***DIARY_ENTRY***]\n");
  ASSERT_EQ(Open("Add_Daily", "&duration=None").Out, Location("/diary/1/daily.htm"));
  EXPECT_EQ(Page("daily.htm"), "1|None|[]\r\n");
  ASSERT_EQ(Open("Edit_Daily", "&duration=3").Out, Location("/diary/1/daily.htm"));
  EXPECT_EQ(Page("daily.htm"), "3|3|[]\r\n");
}

TEST_F(EntryForms, DailyDeleteBlockAndPassThroughValues) {
  // Both markers share a line with other text, so on the edit form they vanish while the line
  // itself stays.
  site.WriteTemplate("dailytemplate.htm",
                     "***START_DELETE_COMMENT***x***END_DELETE_COMMENT*** ***ACTION***\n"
                     "***YEAR***|***MONTH***|***DAY***|***USER_ID***|***OLD_USER_LIST***|***OLD_GROUP_LIST***|"
                     "***OLD_ENTRY_ID***|***ORVO_PATH***|***METHOD***|***OLD_VIEW***\n");
  ASSERT_EQ(Open("Add_Daily", "&duration=2").Out, Location("/diary/1/daily.htm"));
  // The daily form has no method or granularity placeholders: those names stay. It
  // returns to the view it was opened from.
  const std::string values = "2024|March|5|1|1|0|None|/diary/orvo.cgi|***METHOD***|Week\r\n";
  EXPECT_EQ(Page("daily.htm"), "<!--x--> Add_Daily\r\n" + values);
  ASSERT_EQ(Open("Edit_Daily", "&duration=2").Out, Location("/diary/1/daily.htm"));
  EXPECT_EQ(Page("daily.htm"), "x Edit_Daily\r\n" + values);
}

}  // namespace
