// Day notes and day flags of a shown day, and the reminders block.
#include "orvo/store/DayNotes.h"
#include "orvo/pages/DayPage.h"

#include "base/Errors.h"
#include "store_Fixture.h"

// Writes notes and flags as files, loads them for one shown day and compares a short text form of
// the list.
class DayNotesTest : public StoreWithPeopleTest {
 protected:
  // The links of a day page that user 7 asked for, showing diary 7.
  EntryLinkFrame DayLinks() const { return {site.ScriptUrl, "7", "Day", "7", "0"}; }
  // Puts a copy of the text in each participant's folder, plus one participants file shared by all
  // of them under the entry's id.
  void DayNote(const std::vector<int32_t>& participants, const Date& date, int32_t entryId,
               const std::string& text) {
    // The index is found without the year, so 29 February has a place in every year. The result is
    // dereferenced unchecked, so the date must be a valid one.
    const int32_t dayIndex = *LayoutDayIndex(date.Month, date.Day);
    for (int32_t p : participants) PutText(p, DayNoteFileName(YearText(date), dayIndex, NumberText(entryId)), text);
    Site.WriteFile("diary/entry_" + NumberText(entryId) + ".data", EncodeIds(participants));
  }
  DayItemList Load(const Date& shown, const std::string& users, const std::string& groups = "0") {
    // A fresh cache keeps content remembered from an earlier load from hiding files the test has
    // written since.
    files = FileCache();
    DayItemList list;
    ClearDayList(list);
    LoadDayNotes(site, files, list, shown, IdList(users), IdList(groups));
    return list;
  }
  // Gives one bracket per item: owner, entry id, k and the kind, then the flags if it is a flags
  // item. Flags have no entry id, which explains the two spaces in "[7  k0 1 0 1 0]".
  static std::string Describe(const DayItemList& list) {
    std::string text;
    for (const DayItem& d : list) {
      text += "[" + NumberText(d.Owner) + " " + d.EntryId.Text + " k" + NumberText(static_cast<int32_t>(d.Kind));
      if (d.Kind == DayItemKind::DayFlags)
        for (uint8_t f : d.Flags) text += " " + NumberText(f);
      text += "]";
    }
    return text;
  }
};

// Counted from 0, 29 February is 31 + 28 = 59. 1 March is 60 in 2001 as well, although that year
// has no leap day.
TEST_F(DayNotesTest, FileNamesOfLeapDayAndFirstOfMarch) {
  DayNote({7}, Date{2000, 2, 29}, 12, "leap");
  DayNote({7}, Date{2001, 3, 1}, 13, "march");
  EXPECT_TRUE(Site.Exists("diary/7/2000_day_59_12.note"));
  EXPECT_TRUE(Site.Exists("diary/7/2001_day_60_13.note"));
  EXPECT_EQ(Describe(Load(Date{2000, 2, 29}, "7")), "[7 12 k1]");
  EXPECT_EQ(Describe(Load(Date{2001, 3, 1}, "7")), "[7 13 k1]");
  EXPECT_EQ(ReadDayNoteText(site, files, 7, Date{2001, 3, 1}, "13"), "march");
  EXPECT_EQ(ReadDayNoteText(site, files, 7, Date{2001, 3, 1}, "12"), "");
}

TEST_F(DayNotesTest, NotesInNameOrderThenFlagsAndBadNamesIgnored) {
  const Date day = Date{2000, 2, 29};
  DayNote({7}, day, 5, "five");
  DayNote({7}, day, 12, "twelve");
  // The ids 0, x and -3 are not positive numbers, and the file after them belongs to day 58, so
  // none of the four may appear. Names sort as text, which puts 12 before 5.
  PutText(7, "2000_day_59_0.note");
  PutText(7, "2000_day_59_x.note");
  PutText(7, "2000_day_59_-3.note");
  PutText(7, "2000_day_58_6.note");
  std::string flags(DayFileSize, '\0');
  // The flags are the top four bits of the day's byte: A0h is 1010 0000 and gives 1 0 1 0. 0Fh
  // sets none of them, but the byte is not zero, so the item is still listed.
  flags[59] = static_cast<char>(0xA0);
  flags[60] = static_cast<char>(0x0F);  // another day
  Site.WriteFile("diary/7/day2000.bin", flags);
  EXPECT_EQ(Describe(Load(day, "7")), "[7 12 k1][7 5 k1][7  k0 1 0 1 0]");
  EXPECT_EQ(Describe(Load(Date{2000, 3, 1}, "7")), "[7  k0 0 0 0 0]");  // 0Fh: a non-zero byte
}

TEST_F(DayNotesTest, MembershipAndGroupsAreLoaded) {
  const Date day = Date{1999, 5, 4};
  DayNote({7, Sales}, day, 20, "shared");
  DayNote({12}, day, 21, "own");
  Site.WriteMembership("7", {Sales});
  // Each user's notes are followed by those of the groups the user belongs to, and the requested
  // groups come last. Sales therefore appears twice; the list itself drops no duplicates.
  EXPECT_EQ(Describe(Load(day, "7,12", NumberText(Sales))),
            "[7 20 k1][" + NumberText(Sales) + " 20 k1][12 21 k1][" + NumberText(Sales) + " 20 k1]");
  // The empty item ends the id list, so user 12 is not loaded.
  EXPECT_EQ(Describe(Load(day, "7,,12")), "[7 20 k1][" + NumberText(Sales) + " 20 k1]");
}

// Shared by a user and a group that are both shown: one reminder. Sorted by stored names.
TEST_F(DayNotesTest, RemindersBlock) {
  const Date day = Date{1999, 5, 4};
  DayNote({7, Sales}, day, 20, "Team <b>day</b>");
  DayNote({12}, day, 21, "Dentist");
  const DayItemList list = Load(day, "12,7", NumberText(Sales));
  // useridlist and groupidlist carry the entry's own participants, while userid and the two view
  // lists come from DayLinks, so the link can lead back to the page it was on.
  const std::string link20 =
      "<A HREF=\"/cgi-bin/orvo?view=Edit_Note&year=1999&month=May&day=4&userid=7&useridlist=7&groupidlist=" +
      NumberText(Sales) + "&timeslot=None&entryid=20&viewold=Day&useridlistview=7&groupidlistview=0\">";
  const std::string link21 =
      "<A HREF=\"/cgi-bin/orvo?view=Edit_Note&year=1999&month=May&day=4&userid=7&useridlist=12&groupidlist="
      "&timeslot=None&entryid=21&viewold=Day&useridlistview=7&groupidlistview=0\">";
  EXPECT_EQ(RemindersHtml(DayLinks(), DayNoteEntries(site, files, list, day)),
            "<FONT COLOR=\"RED\">Reminders:</FONT><BR>" + link21 + "Per Alm</A>: Dentist<BR>" + "<P>" + link20 +
                "Anna Berg / Sales</A>: Team &lt;b&gt;day&lt;/b&gt;<BR>");
}

TEST_F(DayNotesTest, RemindersEscapeNamesAndKeepLineBreakTags) {
  // The stored name is "last, first" and is shown turned round. Both parts are escaped, while a
  // <BR> in the note text passes through, unlike the <b> in the test above.
  Site.AddUser(9, "O\"Neil, <Sam>", "sam");
  const Date day = Date{1999, 5, 4};
  DayNote({9}, day, 30, "one<BR>two");
  const std::string block = RemindersHtml(DayLinks(), DayNoteEntries(site, files, Load(day, "9"), day));
  EXPECT_NE(block.find("\">&lt;Sam&gt; O&quot;Neil</A>: one<BR>two<BR>"), std::string::npos) << block;
}

TEST_F(DayNotesTest, FlagsAloneGiveNoBlock) {
  std::string flags(DayFileSize, '\0');
  // 4 May has index 31 + 29 + 31 + 30 + 3 = 124. 80h sets just the first flag.
  flags[124] = static_cast<char>(0x80);
  Site.WriteFile("diary/7/day1999.bin", flags);
  const DayItemList list = Load(Date{1999, 5, 4}, "7");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(RemindersHtml(DayLinks(), DayNoteEntries(site, files, list, Date{1999, 5, 4})), "");
  EXPECT_EQ(RemindersHtml(DayLinks(), DayNoteEntries(site, files, DayItemList{}, Date{1999, 5, 4})), "");
}

// A note without participants file is shown without names; its text is still read.
TEST_F(DayNotesTest, ReminderWithoutParticipantsFile) {
  const Date day = Date{1999, 5, 4};
  PutText(7, DayNoteFileName("1999", 124, "40"), "alone");
  EXPECT_NE(RemindersHtml(DayLinks(), DayNoteEntries(site, files, Load(day, "7"), day))
                .find("&entryid=40&viewold=Day&useridlistview=7&groupidlistview=0\"></A>: alone<BR>"),
            std::string::npos);
}

TEST_F(DayNotesTest, MissingParticipantFolderIsAFailure) {
  // A participant without a folder makes the load throw, so it cannot be mistaken for a day
  // without notes.
  EXPECT_THROW(Load(Date{1999, 5, 4}, "99"), DiaryError);
}
