/*
 * Answers weekday, ISO week and distance questions by turning a date into a running day count,
 * steps dates across month and year ends, and maps days to positions in a 366-day year layout. The
 * layout functions work from a fixed table that knows no year, so DateOfLayoutDay checks its
 * result against the real month length. The text functions at the end keep a date's numbers apart
 * from the spelling a request used. Only the two step functions change the date they are given.
 */
#include "orvo/calendar/Dates.h"

#include <cstdint>

#include "base/Numbers.h"
#include "orvo/calendar/TimeGrid.h"

const char* const DayNames[8] = {"", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const char* const MonthNames[13] = {"",     "January", "February",  "March",   "April",    "May",     "June",
                                    "July", "August",  "September", "October", "November", "December"};

namespace {

// Days before each month in the store's year layout (February with 29 days).
constexpr int32_t LayoutDaysBefore[13] = {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};

// Days from 1 January of year 1 to 1 January of the given year (proleptic Gregorian).
int64_t DaysBeforeYear(int64_t year) {
  // Year 1 gives y = 0 and so 0 days. Year 0 gives y = -1 and -365 - 1 + 1 - 1 = -366, its length
  // as a leap year.
  const int64_t y = year - 1;
  // Floor division keeps the count continuous for years below 1.
  auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  return 365 * y + floorDiv(y, 4) - floorDiv(y, 100) + floorDiv(y, 400);
}

// Days from 1 January of year 1 to date.
int64_t DayNumber(const Date& date) {
  int64_t count = DaysBeforeYear(date.Year);
  for (int32_t m = 1; m < date.Month && m <= 12; ++m) count += MonthLength(date.Year, m);
  return count + date.Day - 1;
}

}  // namespace

bool LeapYear(int32_t year) { return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0); }

int32_t MonthLength(int32_t year, int32_t month) {
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return LeapYear(year) ? 29 : 28;
    default:
      // Months 1, 3, 5, 7, 8, 10, 12; no caller passes another month.
      return 31;
  }
}

// True Gregorian weekday for every year; 1 January of year 1 was a Monday.
int32_t WeekdayNumber(const Date& date) {
  int64_t remainder = DayNumber(date) % 7;
  // The remainder takes the sign of the count, so days before year 1 can give -6..0. 31 December
  // of year 0 is day -1, which becomes 6 and then weekday 7, a Sunday.
  if (remainder < 0) remainder += 7;
  return static_cast<int32_t>(remainder) + 1;
}

int32_t IsoWeekNumber(const Date& date) {
  // The week belongs to the year of its Thursday.
  Date thursday = date;
  const int32_t weekday = WeekdayNumber(date);
  if (weekday < 4) StepForward(thursday, 4 - weekday);
  if (weekday > 4) StepBack(thursday, weekday - 4);
  // 1 January 2027 is a Friday, so its Thursday is 31 December 2026, zero-based day 364 of its
  // year, and 364 / 7 + 1 gives week 53.
  const int64_t dayOfYear = DayNumber(thursday) - DaysBeforeYear(thursday.Year);
  return static_cast<int32_t>(dayOfYear / 7 + 1);
}

int64_t DaysBetween(const Date& first, const Date& second) { return DayNumber(second) - DayNumber(first); }

std::string NumberText(int64_t value) { return std::to_string(value); }

// The match is exact: "march" and "Mar" give nullopt.
std::optional<int32_t> MonthNumber(const std::string& text) {
  for (int32_t m = 1; m <= 12; ++m)
    if (text == MonthNames[m]) return m;
  return std::nullopt;
}

void StepBack(Date& date, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (--date.Day == 0) {
      if (--date.Month == 0) {
        date.Month = 12;
        --date.Year;
      }
      // Month and year have already moved, so stepping back from 1 March gives 29 February in a
      // leap year and 28 February otherwise.
      date.Day = MonthLength(date.Year, date.Month);
    }
  }
}

void StepForward(Date& date, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (++date.Day > MonthLength(date.Year, date.Month)) {
      if (++date.Month >= 13) {
        date.Month = 1;
        ++date.Year;
      }
      date.Day = 1;
    }
  }
}

Date WeekStart(const Date& date) {
  Date copy = date;
  while (WeekdayNumber(copy) != 1) StepBack(copy, 1);
  return copy;
}

Date WeekEnd(const Date& date) {
  Date copy = date;
  while (WeekdayNumber(copy) != 7) StepForward(copy, 1);
  return copy;
}

bool LeapDaySlot(int32_t byteIndex, int32_t half) {
  const int32_t slot = SlotsPerByte * byteIndex + half;
  return byteIndex > 0 && slot >= LeapDayFirstSlot && slot < LeapDayEndSlot;
}

std::optional<int32_t> LayoutDayIndex(int32_t month, int32_t day) {
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  // 1 March is 60 in each year, because 29 February keeps index 59 even when the year lacks it.
  return LayoutDaysBefore[month] + day - 1;
}

std::optional<Date> DateOfLayoutDay(int32_t year, int32_t dayIndex) {
  if (dayIndex < 0 || dayIndex >= LayoutDaysPerYear) return std::nullopt;
  // Searches down from December for the month that holds the index; January starts at 0, so the
  // loop stops there at the latest.
  int32_t month = 12;
  while (LayoutDaysBefore[month] > dayIndex) --month;
  const int32_t day = dayIndex - LayoutDaysBefore[month] + 1;
  if (day > MonthLength(year, month)) return std::nullopt;
  return Date{year, month, day};
}

std::optional<int32_t> LayoutSlotIndex(int32_t month, int32_t day, int32_t daySlot) {
  const auto dayIndex = LayoutDayIndex(month, day);
  if (!dayIndex || daySlot < 0 || daySlot >= SlotsPerDay) return std::nullopt;
  return *dayIndex * SlotsPerDay + daySlot;
}

std::string YearText(const Date& date) { return NumberText(date.Year); }

std::string MonthText(const Date& date) { return date.Month >= 1 && date.Month <= 12 ? MonthNames[date.Month] : ""; }

std::string DayText(const Date& date) { return NumberText(date.Day); }

SentDate Sent(const Date& date) { return {date, YearText(date), DayText(date)}; }

// Dates are compared by their numbers, so a request that wrote the day as "07" gets "07" back.
SentDate AsSent(const Date& date, const SentDate& request) { return date == request.Value ? request : Sent(date); }

bool WrittenAs(const SentDate& sent, const Date& date) {
  return sent.Value.Month == date.Month && sent.YearText == YearText(date) && sent.DayText == DayText(date);
}
