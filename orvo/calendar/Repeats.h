// Repeat rules: how a series of appointments repeats, the dates it falls on, its
// stored text, its iCalendar form and its description in words.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "orvo/calendar/Dates.h"

enum class RepeatKind {
  WorkingDays,       // the chosen working days of every week
  Weekly,            // the chosen weekdays of every Nth week
  MonthlyByDate,     // every Nth month on the first date's day of the month
  MonthlyByWeekday,  // every Nth month on the Nth (or last) weekday of the first date
  Yearly,            // every Nth year on the first date's day and month
};

// A series holds at most this many occurrences, all within this many years of its first.
inline constexpr int32_t MaxOccurrences = 500;
inline constexpr int32_t MaxSeriesYears = 2;
inline constexpr int32_t LastWeekdayOrdinal = -1;

struct RepeatRule {
  RepeatKind Kind = RepeatKind::Weekly;
  int32_t Interval = 1;
  // Weekdays as bits 1 << 1 (Monday) .. 1 << 7 (Sunday); weekly and working-day rules.
  uint32_t Weekdays = 0;
  // Monthly by weekday: 1..5, or LastWeekdayOrdinal.
  int32_t Ordinal = 0;
  // The date the series was asked to start on; the day of the month, the weekday and the
  // month of monthly and yearly rules come from it.
  Date From;
  // The series ends on Until (inclusive) or after Count occurrences; exactly one is set.
  std::optional<Date> Until;
  int32_t Count = 0;
  bool operator==(const RepeatRule&) const = default;
};

// Why a rule gives no series; every cause ends on the invalid-value page.
struct RepeatProblem {
  std::string Cause;
};

// The dates of the series, from the first matching date on or after From, in order. A
// monthly date the month lacks (the 31st, 29 February) is skipped, as is a fifth weekday a
// month lacks. A problem when the rule is malformed, gives no date, or reaches past the
// limits.
std::variant<std::vector<Date>, RepeatProblem> ExpandRule(const RepeatRule& rule);

// Days counted from 1 January of year 1; consecutive dates give consecutive numbers.
int64_t DayNumber(const Date& date);
Date DateOfDayNumber(int64_t dayNumber);
// The date years later, 29 February becoming 1 March in a common year.
Date AddYears(const Date& date, int32_t years);
// The ordinal of a date's weekday within its month (1..5), and whether it is the last one.
int32_t WeekdayOrdinal(const Date& date);
bool LastWeekdayOfMonth(const Date& date);

// The stored form, one line of KEY=VALUE pairs separated by ";", with the iCalendar names
// where they exist: "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU;FROM=20260106;UNTIL=20270630".
std::string RuleText(const RepeatRule& rule);
std::optional<RepeatRule> ParseRuleText(const std::string& text);
// The iCalendar RRULE value, ended by untilText (an UNTIL value the caller formats).
std::string RecurrenceRule(const RepeatRule& rule, const std::string& untilText);
// "every second Tuesday until 30 June 2027".
std::string RuleInWords(const RepeatRule& rule);
// "20270630" and back.
std::string CompactDate(const Date& date);
std::optional<Date> ParseCompactDate(const std::string& text);
// "30 June 2027".
std::string DateInWords(const Date& date);
