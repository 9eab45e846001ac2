// The opening link tag of a shown entry, exactly.
#include "orvo/pages/EntryLinks.h"

#include "store_Fixture.h"

// Supplies the entry rows and frames that the tests hand to BuildEntryLink. The script address
// comes from the site of StoreTest; the expected links write it out as /cgi-bin/orvo.
class EntryLinksTest : public StoreTest {
 protected:
  static EntryRow Shown(int16_t kind, const Date& date, int32_t slot, int32_t duration) {
    EntryRow entry;
    entry.Kind = static_cast<EntryKind>(kind);
    entry.EntryId = {"41", 41};
    // The group id stands between the two users. The expected links split the list by sign: 7,12
    // goes to useridlist in stored order, the negative id to groupidlist.
    entry.Participants = {7, -268435455, 12};
    entry.Day = date;
    entry.Slot = slot;
    entry.Duration = duration;
    return entry;
  }
  // The fixed 7 becomes the link's userid, while users and groups become useridlistview and
  // groupidlistview. They describe the view to return to, not the entry's participants.
  EntryLinkFrame DayView(const std::string& users, const std::string& groups) const {
    return {site.ScriptUrl, "7", "Day", users, groups};
  }
};

TEST_F(EntryLinksTest, AppointmentOnADayView) {
  EXPECT_EQ(BuildEntryLink(DayView("7", "0"), Shown(1, Date{1998, 3, 2}, 40, 4)),
            "<A HREF=\"/cgi-bin/orvo?view=Edit_Appointment&year=1998&month=March&day=2&userid=7&useridlist=7,12&"
            "groupidlist=-268435455&timeslot=40&duration=4&entryid=41&viewold=Day&useridlistview=7&"
            "groupidlistview=0\">");
}

// Shown on a later day of its run, the link names the whole appointment.
TEST_F(EntryLinksTest, AppointmentWithExtension) {
  const EntryLinkFrame week{site.ScriptUrl, "7", "Week", "7,12", ""};
  EntryRow entry = Shown(1, Date{1999, 3, 1}, 0, 4);
  // The row holds the part on 1 March, slots 0 to 3. The whole appointment starts on 28 February
  // at slot 92 and lasts 8 slots: 4 up to midnight (slot 96) and 4 after it.
  entry.Extension = ExtendedAppointment{Date{1999, 2, 28}, 92, 8};
  EXPECT_EQ(BuildEntryLink(week, entry),
            "<A HREF=\"/cgi-bin/orvo?view=Edit_Appointment&year=1999&month=February&day=28&userid=7&"
            "useridlist=7,12&groupidlist=-268435455&timeslot=92&duration=8&entryid=41&viewold=Week&"
            "useridlistview=7,12&groupidlistview=\">");
}

// Kinds 2 and 3 share the note form and carry no duration; a slot of -1 is written as None. Kinds
// 4 and 5 carry a duration but no timeslot.
TEST_F(EntryLinksTest, NotesAndOtherKinds) {
  const EntryLinkFrame day = DayView("7", "0");
  const Date date{1998, 3, 2};
  EXPECT_EQ(BuildEntryLink(day, Shown(2, date, 37, 0)),
            "<A HREF=\"/cgi-bin/orvo?view=Edit_Note&year=1998&month=March&day=2&userid=7&useridlist=7,12&"
            "groupidlist=-268435455&timeslot=37&entryid=41&viewold=Day&useridlistview=7&groupidlistview=0\">");
  EXPECT_EQ(BuildEntryLink(day, Shown(3, date, -1, 0)),
            "<A HREF=\"/cgi-bin/orvo?view=Edit_Note&year=1998&month=March&day=2&userid=7&useridlist=7,12&"
            "groupidlist=-268435455&timeslot=None&entryid=41&viewold=Day&useridlistview=7&groupidlistview=0\">");
  // A span links with its first day and its length in days, whichever kind it is.
  for (int16_t kind : {4, 5})
    EXPECT_EQ(BuildEntryLink(day, Shown(kind, date, -1, 3)),
              "<A HREF=\"/cgi-bin/orvo?view=Edit_Daily&year=1998&month=March&day=2&userid=7&useridlist=7,12&"
              "groupidlist=-268435455&duration=3&entryid=41&viewold=Day&useridlistview=7&groupidlistview=0\">");
  // Kind 6 has no edit form, so the link begins at once with the view part.
  EXPECT_EQ(BuildEntryLink(day, Shown(6, date, 0, 0)),
            "<A HREF=\"/cgi-bin/orvo?viewold=Day&useridlistview=7&groupidlistview=0\">");
}

TEST_F(EntryLinksTest, ViewPartOfTheFrameOrNone) {
  const EntryRow entry = Shown(3, Date{1998, 3, 2}, -1, 0);
  // Without a view name the whole view part is dropped, though the frame still holds lists 9 and
  // 0. The "&" that ends the entry part stays.
  EXPECT_EQ(BuildEntryLink({site.ScriptUrl, "7", "", "9", "0"}, entry),
            "<A HREF=\"/cgi-bin/orvo?view=Edit_Note&year=1998&month=March&day=2&userid=7&useridlist=7,12&"
            "groupidlist=-268435455&timeslot=None&entryid=41&\">");
  EXPECT_NE(BuildEntryLink({site.ScriptUrl, "7", "Week", "9", "0"}, entry)
                .find("&viewold=Week&useridlistview=9&groupidlistview=0\">"),
            std::string::npos);
  EXPECT_NE(BuildEntryLink({site.ScriptUrl, "7", "Day", "8", "0"}, entry)
                .find("&viewold=Day&useridlistview=8&groupidlistview=0\">"),
            std::string::npos);
}

// Outside values cannot end the attribute; an "&" in a value is escaped too.
TEST_F(EntryLinksTest, OutsideValuesCannotBreakTheAttribute) {
  const EntryRow entry = Shown(2, Date{1998, 3, 2}, 37, 0);
  EntryLinkFrame frame = DayView("7\"><script>", "0&x=1");
  // The date equals the entry's day, so the sent text with its quote is what gets written as the
  // day.
  frame.Shown = SentDate{entry.Day, "1998", "2\""};
  const std::string link = BuildEntryLink(frame, entry);
  EXPECT_NE(link.find("day=2&quot;&"), std::string::npos) << link;
  EXPECT_NE(link.find("useridlistview=7&quot;&gt;&lt;script&gt;&groupidlistview=0&amp;x=1\">"), std::string::npos) << link;
  // The attribute's opening quote is at index 8, so the search from 9 must find no quote before
  // the closing one, which is followed only by ">".
  EXPECT_EQ(link.find('"', 9), link.size() - 2) << link;
}

// Links to the date the request named repeat its texts; links to other dates do not.
TEST_F(EntryLinksTest, TheRequestsTextsOnlyForItsDate) {
  EntryLinkFrame day = DayView("7", "0");
  day.Shown = SentDate{{1999, 3, 1}, "01999", "01"};
  EntryRow entry = Shown(1, Date{1999, 3, 1}, 40, 4);
  EXPECT_NE(BuildEntryLink(day, entry).find("&year=01999&month=March&day=01&"), std::string::npos);
  // The row's day still equals the sent date, but the link names 28 February. The comparison
  // therefore goes by the date written into the link.
  entry.Extension = ExtendedAppointment{Date{1999, 2, 28}, 92, 8};
  EXPECT_NE(BuildEntryLink(day, entry).find("&year=1999&month=February&day=28&"), std::string::npos);
  // Here the appointment's first day is the sent date again, and its texts return even though 200
  // slots run over more than two days.
  entry.Extension = ExtendedAppointment{Date{1999, 3, 1}, 40, 200};
  EXPECT_NE(BuildEntryLink(day, entry).find("&year=01999&month=March&day=01&"), std::string::npos);
}

TEST_F(EntryLinksTest, MissingParticipantsGiveEmptyLists) {
  EntryRow entry = Shown(2, Date{1998, 3, 2}, 37, 0);
  // Empty lists keep their keys with nothing after the equals sign; userid comes from the frame
  // and is not affected.
  entry.Participants.clear();
  EXPECT_NE(BuildEntryLink(DayView("7", "0"), entry).find("&userid=7&useridlist=&groupidlist=&timeslot=37&"),
            std::string::npos);
}
