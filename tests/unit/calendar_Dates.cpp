// Calendar arithmetic: weekdays, stepping, weeks, texts and positions in the year layout.
#include <gtest/gtest.h>

#include "orvo/calendar/Dates.h"
#include "base/Numbers.h"
#include "orvo/calendar/TimeGrid.h"

namespace {

// Checks nothing, so tests can also build impossible dates such as 31 April or month 13.
Date Dated(int32_t year, int32_t month, int32_t day) { return {year, month, day}; }

// A date as a request gives it: year and day texts kept as they came.
SentDate RequestDate(const std::string& year, const std::string& month, const std::string& day) {
  // The optionals are read unchecked: year and day must be texts TextToInteger accepts and month
  // an exact month name, or the behaviour is undefined.
  return {{*TextToInteger(year), *MonthNumber(month), *TextToInteger(day)}, year, day};
}

std::string Texts(const Date& date) { return DayText(date) + " " + MonthText(date) + " " + YearText(date); }
// Day and year come from the kept texts and only the month from the value, so "05" stays "05"
// where the overload for Date would write "5".
std::string Texts(const SentDate& date) { return date.DayText + " " + MonthText(date.Value) + " " + date.YearText; }

}  // namespace

TEST(Dates, LeapYearsAndMonthLengths) {
  // The Gregorian rule: divisible by 4, but full centuries only when divisible by 400. So 2000 and
  // 1600 are leap years while 1900 and 2100 are not.
  EXPECT_TRUE(LeapYear(1996));
  EXPECT_TRUE(LeapYear(2000));
  EXPECT_TRUE(LeapYear(1600));
  EXPECT_FALSE(LeapYear(1900));
  EXPECT_FALSE(LeapYear(1997));
  EXPECT_FALSE(LeapYear(2100));
  EXPECT_EQ(MonthLength(1900, 2), 28);
  EXPECT_EQ(MonthLength(2000, 2), 29);
  // Entry 0 is filler, so that the month number is the index.
  const int32_t lengths[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int32_t m = 1; m <= 12; ++m) EXPECT_EQ(MonthLength(1997, m), lengths[m]) << "month " << m;
}

// Weekdays run from 1 for Monday to 7 for Sunday. The Gregorian rules are applied back to year 1,
// whose first day counts as a Monday.
TEST(Dates, WeekdayTable) {
  struct Case {
    int32_t Year, Month, Day, Weekday;
  };
  const Case cases[] = {
      {1990, 1, 1, 1},   {1990, 12, 31, 1}, {1998, 1, 1, 4},  {2000, 1, 1, 6},   {2000, 2, 29, 2},
      {1997, 3, 9, 7},   {1997, 3, 3, 1},   {1980, 1, 1, 2},  {1989, 12, 31, 7}, {1900, 1, 1, 1},
      {1776, 7, 4, 4},   {1582, 10, 15, 5}, {1, 1, 1, 1},     {9999, 12, 31, 5}, {2024, 2, 29, 4},
      {1997, 4, 31, 4},  // 31 April counts like 1 May (a Thursday)
  };
  for (const Case& c : cases)
    EXPECT_EQ(WeekdayNumber(Dated(c.Year, c.Month, c.Day)), c.Weekday)
        << c.Day << "." << c.Month << "." << c.Year;
}

// From 1990 on the weekday is the count of days from 1 January 1990.
TEST(Dates, WeekdayAgreesWithTheCountFrom1990) {
  for (int32_t year = 1990; year <= 2060; ++year) {
    // Days from 1 January 1990, a Monday, to the first of the current month. For 3 March 1997 it
    // is 2557 + 59 = 2616, and (2616 + 3 - 1) % 7 + 1 = 1, a Monday.
    int64_t count = 0;
    for (int32_t y = 1990; y < year; ++y) count += LeapYear(y) ? 366 : 365;
    for (int32_t month = 1; month <= 12; ++month) {
      // Steps of 9 test days 1, 10, 19 and 28 of each month, each two weekdays on from the one
      // before.
      for (int32_t day = 1; day <= MonthLength(year, month); day += 9)
        ASSERT_EQ(WeekdayNumber(Dated(year, month, day)), (count + day - 1) % 7 + 1)
            << day << "." << month << "." << year;
      // Added after the month's days are checked, since the formula above needs the count at the
      // first of the month.
      count += MonthLength(year, month);
    }
  }
}

// Every day of years 1..9999 is the weekday after the day before it.
TEST(Dates, WeekdaysRunWithoutGapsOverAllYears) {
  Date date = Dated(1, 1, 1);
  int32_t expected = 1;
  while (date.Year < 10000) {
    // ASSERT stops at the first wrong day; one slip would otherwise be reported for millions of
    // days.
    ASSERT_EQ(WeekdayNumber(date), expected) << Texts(date);
    // Goes from 7 back to 1: 7 % 7 + 1 = 1.
    expected = expected % 7 + 1;
    // Stepping by hand; StepForward is checked elsewhere.
    if (++date.Day > MonthLength(date.Year, date.Month)) {
      date.Day = 1;
      if (++date.Month > 12) {
        date.Month = 1;
        ++date.Year;
      }
    }
  }
}

TEST(Dates, SteppingTable) {
  struct Case {
    const char* Name;
    Date From;
    int32_t Count;  // > 0 forward, < 0 back
    const char* Expected;
  };
  const Case cases[] = {
      {"year end forward", Dated(1997, 12, 31), 1, "1 January 1998"},
      {"leap day back", Dated(2000, 3, 1), -1, "29 February 2000"},
      {"no leap day back", Dated(1999, 3, 1), -1, "28 February 1999"},
      {"year start back", Dated(1998, 1, 1), -1, "31 December 1997"},
      {"a week forward over a month", Dated(1997, 2, 24), 7, "3 March 1997"},
      {"1900 has no 29 February", Dated(1900, 2, 28), 1, "1 March 1900"},
      {"2000 has a 29 February", Dated(2000, 2, 28), 1, "29 February 2000"},
      {"a whole leap year", Dated(2000, 1, 1), 366, "1 January 2001"},
      {"a whole leap year back", Dated(2001, 1, 1), -366, "1 January 2000"},
  };
  for (const Case& c : cases) {
    // A copy, because stepping changes the date in place and the table is constant.
    Date date = c.From;
    if (c.Count >= 0)
      StepForward(date, c.Count);
    else
      StepBack(date, -c.Count);
    EXPECT_EQ(Texts(date), c.Expected) << c.Name;
  }
  Date date = Dated(1997, 3, 5);
  StepBack(date, -3);  // a negative count does not step
  EXPECT_EQ(date, Dated(1997, 3, 5));
}

// A page writes the request's own texts back only for the request's date.
TEST(Dates, RequestTextsOnlyForTheRequestsDate) {
  // Read as 5 March 1997, though neither the year with its leading blank nor the day with its zero
  // is in standard form.
  const SentDate sent = RequestDate(" 1997", "March", "05");
  // The two blanks before 1997 are the separator from Texts and the blank the year text came with.
  EXPECT_EQ(Texts(AsSent(Dated(1997, 3, 5), sent)), "05 March  1997");
  EXPECT_EQ(Texts(AsSent(Dated(1997, 3, 6), sent)), "6 March 1997");
  EXPECT_EQ(Texts(Sent(Dated(1997, 3, 5))), "5 March 1997");
  // The $ marks hexadecimal, so the day's value is 10 while its text stays "$A".
  EXPECT_EQ(Texts(RequestDate("1997", "March", "$A")), "$A March 1997");
  // Only texts in standard form read as the same date.
  EXPECT_TRUE(WrittenAs(RequestDate("1997", "March", "5"), Dated(1997, 3, 5)));
  EXPECT_FALSE(WrittenAs(sent, Dated(1997, 3, 5)));
  EXPECT_FALSE(WrittenAs(RequestDate("1997", "March", "+5"), Dated(1997, 3, 5)));
  // The texts are in standard form here, but the month differs.
  EXPECT_FALSE(WrittenAs(RequestDate("1997", "March", "5"), Dated(1997, 4, 5)));
  EXPECT_EQ(MonthText(Dated(1997, 13, 1)), "");
}

TEST(Dates, WeekStartAndEnd) {
  // Weeks run from Monday to Sunday: 9 March 1997 is a Sunday, so its week began six days earlier.
  EXPECT_EQ(Texts(WeekStart(Dated(1997, 3, 9))), "3 March 1997");
  EXPECT_EQ(Texts(WeekEnd(Dated(1997, 3, 3))), "9 March 1997");
  EXPECT_EQ(Texts(WeekStart(Dated(1998, 1, 1))), "29 December 1997");
  EXPECT_EQ(Texts(WeekEnd(Dated(1997, 12, 29))), "4 January 1998");
  // A Monday is its own week start and a Sunday its own week end.
  EXPECT_EQ(WeekStart(Dated(1997, 3, 3)), Dated(1997, 3, 3));
  EXPECT_EQ(WeekEnd(Dated(1997, 3, 9)), Dated(1997, 3, 9));
  // Before 1990 weeks are true weeks too: 1 January 1980 was a Tuesday.
  EXPECT_EQ(Texts(WeekStart(Dated(1980, 1, 1))), "31 December 1979");
}

TEST(Dates, TextsAndNames) {
  EXPECT_EQ(TextToInteger("12"), 12);
  EXPECT_EQ(TextToInteger(" 12"), 12);
  EXPECT_EQ(TextToInteger("$1F"), 31);
  EXPECT_EQ(TextToInteger("12a"), std::nullopt);
  EXPECT_EQ(TextToInteger("1.5"), std::nullopt);
  EXPECT_EQ(TextToInteger(""), std::nullopt);
  EXPECT_EQ(MonthNumber("March"), 3);
  // Month names must match in case as well.
  EXPECT_EQ(MonthNumber("march"), std::nullopt);
  EXPECT_EQ(MonthNumber("Current"), std::nullopt);
  EXPECT_EQ(NumberText(-268435455), "-268435455");
  EXPECT_EQ(NumberText(0), "0");
  EXPECT_EQ(MonthText(Dated(1997, 12, 1)), "December");
  EXPECT_EQ(MonthText(Dated(1997, 0, 1)), "");
  EXPECT_STREQ(DayNames[1], "Monday");
  EXPECT_STREQ(DayNames[7], "Sunday");
}

TEST(Dates, PositionsInTheYearLayout) {
  // The layout keeps a place for 29 February in every year, so March starts at 31 + 29 = 60
  // whether or not the year is a leap year. Entry 0 is filler.
  const int32_t firstDays[13] = {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
  for (int32_t m = 1; m <= 12; ++m) {
    EXPECT_EQ(LayoutDayIndex(m, 1), firstDays[m]) << MonthNames[m];
    EXPECT_EQ(LayoutSlotIndex(m, 1, 0), firstDays[m] * 96) << MonthNames[m];
  }
  EXPECT_EQ(LayoutSlotIndex(3, 1, 0), 5760);
  EXPECT_EQ(LayoutSlotIndex(1, 31, 0), 2880);
  // Day index 4 times 96 slots, plus slot 95, gives 479.
  EXPECT_EQ(LayoutSlotIndex(1, 5, 95), 479);
  EXPECT_EQ(LayoutDayIndex(2, 29), 59);
  EXPECT_EQ(LayoutDayIndex(12, 31), 365);
  // Day 31 of a 30-day month is accepted and falls on the 1st of the next.
  EXPECT_EQ(LayoutDayIndex(4, 31), LayoutDayIndex(5, 1));
  // Month, day and slot, each row with one of them just past its lowest or highest value.
  const int32_t outside[][3] = {{0, 1, 0}, {13, 1, 0}, {1, 0, 0}, {1, 32, 0}, {1, 1, -1}, {1, 1, 96}};
  for (const auto& o : outside) {
    EXPECT_EQ(LayoutSlotIndex(o[0], o[1], o[2]), std::nullopt) << o[0] << " " << o[1] << " " << o[2];
    // Rows with a bad slot have a valid month and day, so LayoutDayIndex would rightly accept
    // them.
    if (o[2] == 0) {
      EXPECT_EQ(LayoutDayIndex(o[0], o[1]), std::nullopt) << o[0] << " " << o[1];
    }
  }
}

TEST(Dates, DatesOfLayoutDays) {
  EXPECT_EQ(DateOfLayoutDay(2024, 0), (Date{2024, 1, 1}));
  EXPECT_EQ(DateOfLayoutDay(2024, 59), (Date{2024, 2, 29}));
  // Index 59 is the leap day's place and has no date in 2023. The later indexes do not move up: 60
  // is 1 March in any year.
  EXPECT_EQ(DateOfLayoutDay(2023, 59), std::nullopt);
  EXPECT_EQ(DateOfLayoutDay(2023, 60), (Date{2023, 3, 1}));
  EXPECT_EQ(DateOfLayoutDay(2023, 365), (Date{2023, 12, 31}));
  EXPECT_EQ(DateOfLayoutDay(2023, 366), std::nullopt);
  EXPECT_EQ(DateOfLayoutDay(2023, -1), std::nullopt);
  // A leap year is used because there each of the 366 indexes has a date to convert back.
  for (int32_t index = 0; index < 366; ++index) {
    const auto date = DateOfLayoutDay(2024, index);
    ASSERT_TRUE(date) << index;
    EXPECT_EQ(LayoutDayIndex(date->Month, date->Day), index);
  }
}

// 366 days of 96 slots give 35136 slots, and two slots to a byte give 17568 bytes. The leap day is
// day 59, so its slots run from 59 * 96 = 5664 up to, but not including, 5760.
TEST(TimeGrid, DerivedSizes) {
  EXPECT_EQ(SlotsPerDay, 96);
  EXPECT_EQ(SlotsPerYear, 35136);
  EXPECT_EQ(YearFileSize, 17568);
  EXPECT_EQ(LeapDayFirstSlot, 5664);
  EXPECT_EQ(LeapDayEndSlot, 5760);
  EXPECT_EQ(DayFileSize, 366);
}

TEST(Dates, LeapDaySlots) {
  struct Case {
    int32_t Byte, Half;
    bool Expected;
  };
  // The slot is twice the byte plus the half: 2832 and 0 give 5664, the first slot of the leap
  // day, and 2879 and 1 give 5759, its last. The rows beside them lie one slot outside.
  const Case cases[] = {{2831, 1, false}, {2832, 0, true}, {2879, 1, true}, {2880, 0, false}, {0, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(LeapDaySlot(c.Byte, c.Half), c.Expected) << "slot " << 2 * c.Byte + c.Half;
}

// ISO weeks across year ends: a week belongs to the year of its Thursday.
TEST(Dates, IsoWeekNumbersAcrossYearEnds) {
  struct Case {
    int32_t Year, Month, Day, Week;
  };
  // 1 January 2027 is a Friday whose Thursday is 31 December 2026, so it is still in week 53. 30
  // December 2024 is a Monday whose Thursday is 2 January 2025, so it is already in week 1.
  const Case cases[] = {
      {2026, 12, 28, 53}, {2026, 12, 31, 53}, {2027, 1, 1, 53},  {2027, 1, 3, 53},  {2027, 1, 4, 1},
      {2024, 12, 30, 1},  {2025, 1, 1, 1},    {2024, 12, 29, 52}, {2020, 12, 31, 53}, {2021, 1, 3, 53},
      {2021, 1, 4, 1},    {2008, 12, 29, 1},  {2010, 1, 3, 53},  {1997, 3, 9, 10},  {2026, 6, 15, 25},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsoWeekNumber(Dated(c.Year, c.Month, c.Day)), c.Week) << c.Day << "." << c.Month << "." << c.Year;
}

// The result is signed: positive when the second date is later. From 28 February to 1 March it is
// 2 in a leap year and 1 otherwise.
TEST(Dates, DaysBetweenCountsAcrossMonthsAndYears) {
  EXPECT_EQ(DaysBetween(Dated(2026, 12, 31), Dated(2027, 1, 1)), 1);
  EXPECT_EQ(DaysBetween(Dated(2000, 2, 28), Dated(2000, 3, 1)), 2);
  EXPECT_EQ(DaysBetween(Dated(1999, 2, 28), Dated(1999, 3, 1)), 1);
  EXPECT_EQ(DaysBetween(Dated(2027, 1, 1), Dated(2026, 12, 31)), -1);
  EXPECT_EQ(DaysBetween(Dated(2026, 5, 4), Dated(2026, 5, 4)), 0);
}
