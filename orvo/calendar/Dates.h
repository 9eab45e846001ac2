// Calendar arithmetic: month and day names, "Current", leap years, weekdays,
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

// Year, month (an English month name) and day.
struct TextDate {
  TextNumber Year;
  TextNumber Month;
  TextNumber Day;
};

// Indexed 1..7, Monday first; index 0 is unused.
extern const char* const DayNames[8];
// Indexed 1..12; index 0 is unused.
extern const char* const MonthNames[13];

void ResolveCurrent(std::string& yearText, std::string& monthText, std::string& dayText);
bool LeapYear(int32_t year);
int32_t MonthLength(int32_t year, int32_t month);
int32_t WeekdayNumber(const TextDate& date);
std::string NumberText(int64_t value);
void MonthName(int32_t month, std::string& text);
int32_t TextToNumber(const std::string& text);
int32_t MonthNumber(const std::string& text);
void StepBack(TextDate& date, int32_t count);
void StepForward(TextDate& date, int32_t count);
TextDate WeekStart(const TextDate& date);
TextDate WeekEnd(const TextDate& date);
bool LeapDaySlot(int32_t byteIndex, int32_t half);
// Day index 0..LayoutDaysPerYear-1 of a month and day in the year layout; nullopt for
// a month outside 1..12 or a day outside 1..31.
std::optional<int32_t> LayoutDayIndex(int32_t month, int32_t day);
// The date of a layout day index in a year; nullopt for 29 February of a common year
// or an index outside the layout.
std::optional<Date> DateOfLayoutDay(int32_t year, int32_t dayIndex);
// Slot index of a day slot 0..SlotsPerDay-1 of a month and day; nullopt out of range.
std::optional<int32_t> LayoutSlotIndex(int32_t month, int32_t day, int32_t daySlot);

// A date built from numbers, with all three texts in standard form.
TextDate MakeDate(int32_t year, int32_t month, int32_t day);
TextDate MakeDate(const Date& date);
Date DateOf(const TextDate& date);
// True when year, month and day numbers are equal.
bool SameDay(const TextDate& a, const TextDate& b);
