// Calendar arithmetic: month and day names, leap years, weekdays,
// stepping by days, and positions in the store's fixed 366-day year layout.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

// A calendar date as numbers: year, month 1..12, day 1..31.
struct Date {
  int32_t Year = 0;
  int32_t Month = 0;
  int32_t Day = 0;
  auto operator<=>(const Date&) const = default;
};

// A text as it came from the request (or as written for a page) and the number made from it.
struct TextNumber {
  std::string Text;
  int32_t Value = 0;
};

// A date as the request named it: its numbers, and its year and day texts as the request
// wrote them ("Current" already today's), for the pages that write them back byte for
// byte. A month is accepted only as an English month name, so it is printed from its number.
struct SentDate {
  Date Value;
  std::string YearText;
  std::string DayText;
};

// Indexed 1..7, Monday first; index 0 is unused.
extern const char* const DayNames[8];
// Indexed 1..12; index 0 is unused.
extern const char* const MonthNames[13];

bool LeapYear(int32_t year);
int32_t MonthLength(int32_t year, int32_t month);
int32_t WeekdayNumber(const Date& date);
std::string NumberText(int64_t value);
// The month of an English month name ("March"); nullopt for any other text.
std::optional<int32_t> MonthNumber(const std::string& text);
void StepBack(Date& date, int32_t count);
void StepForward(Date& date, int32_t count);
Date WeekStart(const Date& date);
Date WeekEnd(const Date& date);
// The ISO 8601 week (Monday first; week 1 holds the year's first Thursday): 28 December
// 2026 is in week 53, 1 January 2027 too, 4 January 2027 in week 1.
int32_t IsoWeekNumber(const Date& date);
// Days from first to second (negative when second lies before first).
int64_t DaysBetween(const Date& first, const Date& second);
bool LeapDaySlot(int32_t byteIndex, int32_t half);
// Day index 0..LayoutDaysPerYear-1 of a month and day in the year layout; nullopt for
// a month outside 1..12 or a day outside 1..31.
std::optional<int32_t> LayoutDayIndex(int32_t month, int32_t day);
// The date of a layout day index in a year; nullopt for 29 February of a common year
// or an index outside the layout.
std::optional<Date> DateOfLayoutDay(int32_t year, int32_t dayIndex);
// Slot index of a day slot 0..SlotsPerDay-1 of a month and day; nullopt out of range.
std::optional<int32_t> LayoutSlotIndex(int32_t month, int32_t day, int32_t daySlot);

// The texts a page writes for a date: the month's English name ("" outside 1..12); year
// and day in standard form.
std::string YearText(const Date& date);
std::string MonthText(const Date& date);
std::string DayText(const Date& date);
// A date named with its texts in standard form.
SentDate Sent(const Date& date);
// How a page writes date where the request's date may stand: with the request's own
// texts when it is that date, else in standard form.
SentDate AsSent(const Date& date, const SentDate& request);
// True when the request wrote its date exactly as date's standard texts; a leading zero
// or a sign makes another text.
bool WrittenAs(const SentDate& sent, const Date& date);
