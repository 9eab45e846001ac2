/*
 * Checks the pieces of iCalendar output byte by byte: escaped text, repaired UTF-8, folded content
 * lines and time zone components. The functions are called directly with literal input, so the
 * tests share no state. Line ends are CR LF, and folding counts octets, not characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "orvo/pages/ICalendar.h"

namespace {

// A CR LF pair gives one escaped line break, as a lone CR or LF does. The control character \x01
// is dropped, while a tab stays.
TEST(ICalendarText, EscapesAndLineBreaks) {
  const struct {
    std::string In, Out;
  } cases[] = {
      {"a,b;c\\d", "a\\,b\\;c\\\\d"},
      {"one\r\ntwo\nthree\rfour", "one\\ntwo\\nthree\\nfour"},
      {"tab\tand\x01 bell", "tab\tand bell"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ICalText(c.In), c.Out) << c.In;
}

// Every rejected byte gets its own replacement character, so a sequence cut short after three
// bytes gives three.
TEST(ICalendarText, InvalidUtf8BecomesReplacementCharacters) {
  const struct {
    std::string In, Out;
  } cases[] = {
      {"Caf\xC3\xA9", "Caf\xC3\xA9"},
      {"Caf\xE9", "Caf\xEF\xBF\xBD"},            // a Latin-1 byte
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // an overlong form
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xF0\x9F\x98", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // cut short
  };
  for (const auto& c : cases) EXPECT_EQ(ValidUtf8(c.In), c.Out);
}

TEST(ICalendarLine, FoldsAtSeventyFiveOctetsBeforeACharacter) {
  // "SUMMARY:" takes 8 octets, so 67 more fill the line to 75 and the 68th is folded.
  EXPECT_EQ(ContentLine("SUMMARY", std::string(67, 'x')), "SUMMARY:" + std::string(67, 'x') + "\r\n");
  EXPECT_EQ(ContentLine("SUMMARY", std::string(68, 'x')),
            "SUMMARY:" + std::string(67, 'x') + "\r\n x\r\n");
  // 66 x and a three-octet character would end at octet 77: the character moves on whole.
  EXPECT_EQ(ContentLine("SUMMARY", std::string(66, 'x') + "\xE2\x82\xAC"),
            "SUMMARY:" + std::string(66, 'x') + "\r\n \xE2\x82\xAC\r\n");
  // Continuation lines carry 74 octets after their blank.
  EXPECT_EQ(ContentLine("X", std::string(73 + 74 + 1, 'y')),
            "X:" + std::string(73, 'y') + "\r\n " + std::string(74, 'y') + "\r\n y\r\n");
}

TEST(ICalendarZone, FixedZoneHasOneObservanceAndChangingZoneItsChanges) {
  const std::string utc = ZoneComponent("UTC", {2026, 1, 1, 0, 0}, {2026, 12, 31, 0, 0});
  EXPECT_EQ(utc.find("BEGIN:DAYLIGHT"), std::string::npos);
  EXPECT_NE(utc.find("TZOFFSETFROM:+0000\r\nTZOFFSETTO:+0000\r\n"), std::string::npos);

  // DTSTART is the local time before the change: 02:00 at +0100 in March, 03:00 at +0200 in
  // October.
  const std::string berlin = ZoneComponent("Europe/Berlin", {2026, 1, 1, 0, 0}, {2026, 12, 31, 0, 0});
  EXPECT_NE(berlin.find("BEGIN:DAYLIGHT\r\nDTSTART:20260329T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
                        "TZNAME:CEST\r\nEND:DAYLIGHT\r\n"),
            std::string::npos)
      << berlin;
  EXPECT_NE(berlin.find("BEGIN:STANDARD\r\nDTSTART:20261025T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"),
            std::string::npos)
      << berlin;
  EXPECT_THROW(ZoneComponent("Nowhere/../etc", {2026, 1, 1, 0, 0}, {2026, 2, 1, 0, 0}), std::exception);
}

}  // namespace
