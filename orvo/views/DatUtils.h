// Calendar arithmetic: month and day names, "Current", leap years, weekdays,
// stepping by days, and positions in the store's fixed 366-day year layout.
#pragma once

#include <cstdint>
#include <string>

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
int32_t MonthFirstDay(const std::string& monthText);
int32_t MonthFirstSlot(const std::string& monthText);
int32_t DayFirstSlot(const std::string& dayText);
bool LeapDaySlot(int32_t byteIndex, int32_t half);

// A date built from numbers, with all three texts in standard form.
TextDate MakeDate(int32_t year, int32_t month, int32_t day);
// True when year, month and day numbers are equal.
bool SameDay(const TextDate& a, const TextDate& b);
