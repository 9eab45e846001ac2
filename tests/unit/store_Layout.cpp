// Store file names, the inverse parser, slot positions and marks, id files.
#include "store_Fixture.h"
#include "base/AdminRecords.h"

// Checks the store's on-disk format at the level of single bits, bytes and file names. A slot
// index picks a half byte of a year file: half 0 is the high four bits, half 1 the low four. The
// mark tests set, clear and decode those bits in in-memory strings, so they need no files. The
// path and id file tests run against a temporary site or compare exact text, since a name built by
// one function must be found again by prefix and parsed back to its id.
TEST(StoreLayout, PositionsAndSteps) {
  const Position p = PositionOfSlot(5801);
  EXPECT_EQ(p.Byte, 2900);
  EXPECT_EQ(p.Half, 1);
  EXPECT_EQ(SlotOfPosition(p), 5801);
  Position q{10, 1};
  StepPositionForward(q);
  EXPECT_EQ(SlotOfPosition(q), 22);
  StepPositionBack(q);
  StepPositionBack(q);
  EXPECT_EQ(SlotOfPosition(q), 20);
  // Stepping back from the year's first slot is not clamped: it yields byte -1, half 1, so a
  // backward walk has to test Byte before indexing the buffer.
  Position start{0, 0};
  StepPositionBack(start);
  EXPECT_EQ(start.Byte, -1);
  EXPECT_EQ(start.Half, 1);
}

// 10:15 on 1 March 1999: slot index 5801, low half of byte 2900, value 0Ch.
TEST(StoreLayout, StartMarkOfFirstOfMarch) {
  std::string buffer(YearFileSize, '\0');
  const Date date = Date{1999, 3, 1};
  // The day index counts 29 February in every year, so 1 March is day 60 even in 1999: 60 * 96 +
  // 41 = 5801.
  const int32_t slot = *LayoutSlotIndex(date.Month, date.Day, 41);
  ASSERT_EQ(slot, 5801);
  SetSlotMark(buffer, PositionOfSlot(slot), SlotMark::Start);
  EXPECT_EQ(static_cast<uint8_t>(buffer[2900]), 0x0C);
  for (size_t i = 0; i < buffer.size(); ++i)
    if (i != 2900) {
      ASSERT_EQ(buffer[i], 0) << "byte " << i;
    }
}

TEST(StoreLayout, MarkPatterns) {
  struct Case {
    SlotMark Mark;
    int32_t Half;
    uint8_t Set, Clear;
  };
  // Set is the byte after marking an empty slot, Clear the byte after clearing the mark from 0xFF.
  // Start owns two bits (1100b), one of them the continuation bit, so clearing Start also removes
  // that bit: 0xFF becomes 0x3F in the high half.
  const Case cases[] = {
      {SlotMark::Start, 0, 0xC0, 0x3F},        {SlotMark::Continuation, 0, 0x40, 0xBF}, {SlotMark::Note, 0, 0x10, 0xEF},
      {SlotMark::Start, 1, 0x0C, 0xF3},        {SlotMark::Continuation, 1, 0x04, 0xFB}, {SlotMark::Note, 1, 0x01, 0xFE},
  };
  for (const Case& c : cases) {
    std::string zero(4, '\0');
    SetSlotMark(zero, Position{2, c.Half}, c.Mark);
    EXPECT_EQ(static_cast<uint8_t>(zero[2]), c.Set) << "set half " << c.Half;
    std::string full(4, '\xFF');
    ClearSlotMark(full, Position{2, c.Half}, c.Mark);
    EXPECT_EQ(static_cast<uint8_t>(full[2]), c.Clear) << "clear half " << c.Half;
  }
}

TEST(StoreLayout, DecodeTable) {
  struct Case {
    uint8_t Nibble;
    bool Start, Continues, Note;
  };
  // The 4 bit decides whether a slot is taken, and the 8 bit then tells a start from a
  // continuation. The 1 bit is the note, independent of both, so 0xD is a start with a note. The 2
  // bit is ignored: 0xE reads like 0xC.
  const Case cases[] = {
      {0x0, false, false, false}, {0xC, true, false, false}, {0x4, false, true, false},
      {0x1, false, false, true},  {0xD, true, false, true},  {0x5, false, true, true},
      {0x8, false, false, false},  // top bit alone reads free
      {0x2, false, false, false},  {0xE, true, false, false},
  };
  for (const Case& c : cases) {
    for (int32_t half = 0; half <= 1; ++half) {
      std::string buffer(2, '\0');
      buffer[1] = static_cast<char>(half == 0 ? c.Nibble << 4 : c.Nibble);
      const SlotFlags f = DecodeSlot(buffer, Position{1, half});
      EXPECT_EQ(f.Start, c.Start) << int(c.Nibble) << " half " << half;
      EXPECT_EQ(f.Continues, c.Continues) << int(c.Nibble) << " half " << half;
      EXPECT_EQ(f.Note, c.Note) << int(c.Nibble) << " half " << half;
      // The other half of the byte is untouched by this slot.
      const SlotFlags other = DecodeSlot(buffer, Position{1, 1 - half});
      EXPECT_FALSE(other.Start || other.Continues || other.Note);
    }
  }
  // Beyond a short buffer everything reads free.
  const SlotFlags beyond = DecodeSlot(std::string(1, '\xFF'), Position{1, 0});
  EXPECT_FALSE(beyond.Start || beyond.Continues || beyond.Note);
}

TEST(StoreLayout, NoteAndAppointmentShareASlot) {
  std::string buffer(2, '\0');
  // Marks are merged into the half byte: 0xC0 with 0x10 gives 0xD0. Overwriting instead would lose
  // an appointment when a note is added to its slot.
  SetSlotMark(buffer, Position{1, 0}, SlotMark::Start);
  SetSlotMark(buffer, Position{1, 0}, SlotMark::Note);
  EXPECT_EQ(static_cast<uint8_t>(buffer[1]), 0xD0);
  ClearSlotMark(buffer, Position{1, 0}, SlotMark::Start);
  EXPECT_EQ(static_cast<uint8_t>(buffer[1]), 0x10);
}

// A fixture of its own name is needed because GoogleTest does not allow TEST and TEST_F in one
// suite.
class StoreLayoutPaths : public StoreTest {};

TEST_F(StoreLayoutPaths, PathBuilders) {
  const std::string d = Site.Diary;
  EXPECT_EQ(ParticipantFolder(site.DiaryPath, 7), d + "7/");
  EXPECT_EQ(ParticipantFolder(site.DiaryPath, -268435455), d + "-268435455/");
  EXPECT_EQ(YearFilePath(site.DiaryPath, 7, "1999"), d + "7/year1999.bin");
  EXPECT_EQ(DayFilePath(site.DiaryPath, 7, "1999"), d + "7/day1999.bin");
  EXPECT_EQ(AppointmentFileName("1999", 5801, "41"), "1999_5801_41.appt");
  EXPECT_EQ(TimedNoteFileName("1999", 0, "3"), "1999_0_3.note");
  EXPECT_EQ(DayNoteFileName("2000", 59, "12"), "2000_day_59_12.note");
  // The closing underscore keeps a search for slot 580 from also matching files of slot 5801.
  EXPECT_EQ(SlotFilePrefix("1999", 5801), "1999_5801_");
  EXPECT_EQ(DayNoteFilePrefix("2001", 60), "2001_day_60_");
  EXPECT_EQ(ParticipantsFilePath(site.DiaryPath, "41"), d + "entry_41.data");
  EXPECT_EQ(ParticipantsTempPath(site.DiaryPath, "41"), d + "entry_41.temp");
  EXPECT_EQ(MembershipFilePath(site.AdminPath, "7"), Site.Admin + "7.data");
  // The id is taken as text and goes into the name unchanged, leading space included, so "7" and "
  // 7" name different files.
  EXPECT_EQ(MembershipFilePath(site.AdminPath, " 7"), Site.Admin + " 7.data");
}

TEST(StoreLayout, EntryIdFromFileName) {
  struct Case {
    const char* Name;
    std::optional<int32_t> Expected;
  };
  // The id is the text after the last underscore, up to the first dot, and a leading $ marks it as
  // hexadecimal: $1F is 31. An id of 0 is a valid result, distinct from nullopt for empty,
  // non-numeric or too large text.
  const Case cases[] = {
      {"1999_5801_41.appt", 41},
      {"2000_day_59_12.note", 12},
      {"1999_0_7.note", 7},
      {"1999_0_$1F.note", 31},
      {"1999_0_0.note", 0},
      {"1999_0_abc.note", std::nullopt},
      {"1999_0_.note", std::nullopt},
      {"1999_0_4.5.note", 4},  // everything from the first "." is cut
      {"1999_0_99999999999.note", std::nullopt},
      {"12", 12},
  };
  for (const Case& c : cases) EXPECT_EQ(EntryIdFromFileName(c.Name), c.Expected) << c.Name;
}

TEST(StoreLayout, IdFilesAreLittleEndian) {
  // 0xF0000001 becomes the negative id -268435455, which checks that the top bit survives the
  // round trip. The final 0 must come back as an id too, not end the list.
  const std::vector<int32_t> ids = {12, 7, static_cast<int32_t>(0xF0000001u), 0};
  const std::string bytes = EncodeIdFile(ids);
  ASSERT_EQ(bytes.size(), 16u);
  // The explicit length is needed because a string built from the bare literal would end at its
  // first zero byte.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x0C\0\0\0", 4));
  EXPECT_EQ(bytes.substr(8, 4), std::string("\x01\0\0\xF0", 4));
  EXPECT_EQ(DecodeIdFile(bytes), ids);
  EXPECT_EQ(DecodeIdFile(bytes + "\x05"), ids);  // a partial trailing integer is no id
  EXPECT_TRUE(DecodeIdFile("").empty());
}

TEST_F(StoreLayoutPaths, ReadIdFile) {
  EXPECT_TRUE(ReadIdFile(files, Site.Admin + "missing.data").empty());
  Site.WriteMembership("7", {12, -5});
  EXPECT_EQ(ReadIdFile(files, MembershipFilePath(site.AdminPath, "7")), (std::vector<int32_t>{12, -5}));
  // An existing but empty file gives the same empty list as a missing one.
  Site.WriteFile("diary/entry_3.data", "");
  EXPECT_TRUE(ReadIdFile(files, ParticipantsFilePath(site.DiaryPath, "3")).empty());
}
