/*
 * Checks repeat rules, expands them into dates, and converts them to and from stored text,
 * iCalendar rules and English. ExpandRule first runs MalformedRule, then walks day by day from the
 * rule's start and keeps the days that Matches accepts, within limits on length and number.
 * RuleText and ParseRuleText are a pair: what one writes the other must read, and the parser also
 * ends with MalformedRule. The stored text and the iCalendar rule share RulePattern, so a change
 * there alters both. The functions keep no state between calls.
 */
#include "orvo/calendar/Repeats.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "base/Numbers.h"

namespace {

constexpr int32_t DaysPerWeek = 7;
constexpr int32_t MonthsPerYear = 12;
// The iCalendar names of the weekdays, Monday first; index 0 is unused.
constexpr std::array<const char*, 8> WeekdayCodes = {"", "MO", "TU", "WE", "TH", "FR", "SA", "SU"};

// Years stop at 9999 because CompactDate and ParseCompactDate work with exactly four year digits.
bool ValidDate(const Date& date) {
  return date.Year >= 1 && date.Year <= 9999 && date.Month >= 1 && date.Month <= MonthsPerYear && date.Day >= 1 &&
         date.Day <= MonthLength(date.Year, date.Month);
}

// Weekday n is bit n, with Monday as bit 1 and bit 0 unused: Monday and Friday together are 2 + 32
// = 34.
bool HasWeekday(uint32_t weekdays, int32_t weekday) { return (weekdays >> weekday) & 1u; }

// Counts calendar months and ignores the days, so 31 January to 1 February is 1.
int64_t MonthsBetween(const Date& from, const Date& to) {
  return (int64_t{to.Year} - from.Year) * MonthsPerYear + (to.Month - from.Month);
}

// Whether a date (on or after the rule's start) is one of the rule's dates.
bool Matches(const RepeatRule& rule, const Date& date) {
  const Date& from = rule.From;
  switch (rule.Kind) {
    case RepeatKind::WorkingDays:
    case RepeatKind::Weekly: {
      if (!HasWeekday(rule.Weekdays, WeekdayNumber(date))) return false;
      // Weeks are counted between Mondays, not in steps of seven days from the start. With an
      // interval of 2 and a start on Wednesday 30 December 2026, Monday 11 January 2027 matches:
      // the Mondays are 28 December and 11 January, 14 / 7 = 2 weeks apart.
      const int64_t weeks = (DayNumber(WeekStart(date)) - DayNumber(WeekStart(from))) / DaysPerWeek;
      return weeks % rule.Interval == 0;
    }
    case RepeatKind::MonthlyByDate:
      // A month without the start's day is passed over, not moved to its last day: a series on the
      // 31st has no date in April.
      return date.Day == from.Day && MonthsBetween(from, date) % rule.Interval == 0;
    case RepeatKind::MonthlyByWeekday: {
      if (WeekdayNumber(date) != WeekdayNumber(from) || MonthsBetween(from, date) % rule.Interval != 0) return false;
      return rule.Ordinal == LastWeekdayOrdinal ? LastWeekdayOfMonth(date) : WeekdayOrdinal(date) == rule.Ordinal;
    }
    case RepeatKind::Yearly:
      // A series that starts on 29 February has dates only in leap years.
      return date.Month == from.Month && date.Day == from.Day && (date.Year - from.Year) % rule.Interval == 0;
  }
  return false;
}

// Returns the first problem found, or nullopt for a usable rule. Matches divides by the interval
// and ExpandRule reads Until when Count is 0, so both depend on these checks having passed.
std::optional<RepeatProblem> MalformedRule(const RepeatRule& rule) {
  if (!ValidDate(rule.From)) return RepeatProblem{"the series starts on a date that does not exist"};
  if (rule.Interval < 1) return RepeatProblem{"the repeat interval is not a positive number"};
  const bool byCount = rule.Count != 0;
  // The two sides are equal when both ends are given or neither is, so this one test refuses both
  // cases. A negative count passes here as a given end and is refused by the next check.
  if (byCount == rule.Until.has_value()) return RepeatProblem{"the series needs one end: a date or a number of times"};
  if (byCount && rule.Count < 1) return RepeatProblem{"the number of times is not positive"};
  if (byCount && rule.Count > MaxOccurrences) return RepeatProblem{"a series has at most 500 occurrences"};
  if (rule.Until && !ValidDate(*rule.Until)) return RepeatProblem{"the series ends on a date that does not exist"};
  if (rule.Until && *rule.Until < rule.From) return RepeatProblem{"the series ends before it starts"};
  const bool weekly = rule.Kind == RepeatKind::Weekly || rule.Kind == RepeatKind::WorkingDays;
  // 0xFE covers bits 1 to 7, the seven weekdays. The first test wants at least one of them set,
  // the second refuses bit 0 and the bits above 7.
  if (weekly && (rule.Weekdays & 0xFEu) == 0) return RepeatProblem{"no weekday is chosen"};
  if (weekly && (rule.Weekdays & ~0xFEu) != 0) return RepeatProblem{"a weekday is out of range"};
  if (rule.Kind == RepeatKind::MonthlyByWeekday &&
      !(rule.Ordinal == LastWeekdayOrdinal || (rule.Ordinal >= 1 && rule.Ordinal <= 5)))
    return RepeatProblem{"the weekday of the month is out of range"};
  return std::nullopt;
}

// Days before each month of a year (January first).
int64_t DaysBeforeMonth(int32_t year, int32_t month) {
  int64_t days = 0;
  for (int32_t m = 1; m < month; ++m) days += MonthLength(year, m);
  return days;
}

const char* const OrdinalWords[] = {"", "first", "second", "third", "fourth", "fifth",
                                    "sixth", "seventh", "eighth", "ninth", "tenth"};

// "1st", "22nd", "13th".
std::string NumberWithSuffix(int32_t n) {
  // 11, 12 and 13 take "th" despite their last digit, and so do 111 to 113, hence the look at the
  // last two digits first.
  const int32_t lastTwo = n % 100;
  const char* suffix = (lastTwo >= 11 && lastTwo <= 13) ? "th"
                       : n % 10 == 1                     ? "st"
                       : n % 10 == 2                     ? "nd"
                       : n % 10 == 3                     ? "rd"
                                                         : "th";
  return NumberText(n) + suffix;
}

std::string OrdinalWord(int32_t n) { return n >= 1 && n <= 10 ? OrdinalWords[n] : NumberWithSuffix(n); }

// "every", "every second", "every 12th".
std::string Every(int32_t interval) { return interval == 1 ? "every" : "every " + OrdinalWord(interval); }

// "Monday", "Monday and Friday", "Monday, Wednesday and Friday".
std::string WeekdayList(uint32_t weekdays) {
  std::vector<std::string> names;
  for (int32_t d = 1; d <= DaysPerWeek; ++d)
    if (HasWeekday(weekdays, d)) names.push_back(DayNames[d]);
  std::string words;
  for (size_t i = 0; i < names.size(); ++i) {
    // The last name is joined with "and", the ones before it with commas. With two names the
    // second is already the last, so no comma appears.
    if (i > 0) words += i + 1 == names.size() ? " and " : ", ";
    words += names[i];
  }
  return words;
}

std::string WeekdayCodeList(uint32_t weekdays) {
  std::string codes;
  for (int32_t d = 1; d <= DaysPerWeek; ++d) {
    if (!HasWeekday(weekdays, d)) continue;
    if (!codes.empty()) codes += ",";
    codes += WeekdayCodes[d];
  }
  return codes;
}

std::optional<uint32_t> ParseWeekdayCodes(const std::string& text) {
  uint32_t weekdays = 0;
  size_t begin = 0;
  // The <= lets an empty piece after a trailing comma be seen: "MO," has begin = 3 = size, finds
  // no code there and is refused. A text without any code is refused the same way.
  while (begin <= text.size()) {
    const size_t comma = std::min(text.find(',', begin), text.size());
    const std::string code = text.substr(begin, comma - begin);
    int32_t found = 0;
    for (int32_t d = 1; d <= DaysPerWeek; ++d)
      if (code == WeekdayCodes[d]) found = d;
    if (found == 0) return std::nullopt;
    // A code given twice sets the same bit again, so duplicates do no harm and order is not kept.
    weekdays |= 1u << found;
    begin = comma + 1;
  }
  return weekdays;
}

const char* FrequencyName(RepeatKind kind) {
  switch (kind) {
    case RepeatKind::WorkingDays:
    case RepeatKind::Weekly:
      return "WEEKLY";
    case RepeatKind::MonthlyByDate:
    case RepeatKind::MonthlyByWeekday:
      return "MONTHLY";
    case RepeatKind::Yearly:
      return "YEARLY";
  }
  return "";
}

// The FREQ..BYxxx part shared by the stored text and the RRULE.
std::string RulePattern(const RepeatRule& rule) {
  std::string text = std::string("FREQ=") + FrequencyName(rule.Kind);
  // An interval of 1 is left out. ParseRuleText then leaves RepeatRule's own default in place, so
  // that default has to be 1 for the text to read back unchanged.
  if (rule.Interval != 1) text += ";INTERVAL=" + NumberText(rule.Interval);
  switch (rule.Kind) {
    case RepeatKind::WorkingDays:
    case RepeatKind::Weekly:
      // WKST=MO tells calendar programs to count weeks from Monday, as Matches does; with an
      // interval above 1 another week start could give other dates.
      text += ";BYDAY=" + WeekdayCodeList(rule.Weekdays) + ";WKST=MO";
      break;
    case RepeatKind::MonthlyByDate:
      text += ";BYMONTHDAY=" + NumberText(rule.From.Day);
      break;
    case RepeatKind::MonthlyByWeekday:
      // The weekday comes from the start date, as the rule holds only the ordinal: a start on a
      // Tuesday with ordinal 2 gives BYDAY=2TU.
      text += ";BYDAY=" + NumberText(rule.Ordinal) + WeekdayCodes[WeekdayNumber(rule.From)];
      break;
    case RepeatKind::Yearly:
      text += ";BYMONTH=" + NumberText(rule.From.Month) + ";BYMONTHDAY=" + NumberText(rule.From.Day);
      break;
  }
  return text;
}

std::map<std::string, std::string> SplitPairs(const std::string& text) {
  std::map<std::string, std::string> pairs;
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t end = std::min(text.find(';', begin), text.size());
    const std::string pair = text.substr(begin, end - begin);
    const size_t equals = pair.find('=');
    // A piece without "=" is dropped, only the first "=" splits, and a repeated name keeps its
    // last value.
    if (equals != std::string::npos) pairs[pair.substr(0, equals)] = pair.substr(equals + 1);
    begin = end + 1;
  }
  return pairs;
}

std::optional<int32_t> PositiveNumber(const std::string& text) {
  const auto value = TextToInteger(text);
  if (!value || *value < 1) return std::nullopt;
  return *value;
}

}  // namespace

// Day 0 is 1 January of year 1. Plain division is enough here because y is never negative for
// years from 1 on, so the date must not lie before year 1.
int64_t DayNumber(const Date& date) {
  const int64_t y = int64_t{date.Year} - 1;
  return 365 * y + y / 4 - y / 100 + y / 400 + DaysBeforeMonth(date.Year, date.Month) + date.Day - 1;
}

// Inverse of DayNumber for counts from 0 up. Dividing by 366, the longest year, cannot overshoot,
// so the year only has to climb: 1 January 2026 is day 739616, the estimate is 2020 + 1 = 2021,
// and five steps reach 2026.
Date DateOfDayNumber(int64_t dayNumber) {
  // Close in from an estimate; at most a step or two either way.
  Date date{static_cast<int32_t>(dayNumber / 366) + 1, 1, 1};
  while (DayNumber(Date{date.Year + 1, 1, 1}) <= dayNumber) ++date.Year;
  // What is left is the zero-based day of the year; whole months are then taken off until the rest
  // fits into one.
  int64_t left = dayNumber - DayNumber(date);
  while (left >= MonthLength(date.Year, date.Month)) left -= MonthLength(date.Year, date.Month++);
  date.Day = static_cast<int32_t>(left) + 1;
  return date;
}

Date AddYears(const Date& date, int32_t years) {
  Date later{date.Year + years, date.Month, date.Day};
  // 29 February moves to 1 March when the target year has none. As ExpandRule uses the result as
  // an exclusive end, 28 February still lies inside the window.
  if (later.Month == 2 && later.Day == 29 && !LeapYear(later.Year)) later = {later.Year, 3, 1};
  return later;
}

// Days 1 to 7 are the first of their weekday, 8 to 14 the second, and 29 to 31 the fifth.
int32_t WeekdayOrdinal(const Date& date) { return (date.Day - 1) / DaysPerWeek + 1; }

// True when the same weekday a week later falls outside the month: in a month of 31 days, from the
// 25th on.
bool LastWeekdayOfMonth(const Date& date) { return date.Day + DaysPerWeek > MonthLength(date.Year, date.Month); }

// Returns the dates in ascending order, or the problem that makes the rule unusable; a series that
// breaks a limit is refused whole, not cut short.
std::variant<std::vector<Date>, RepeatProblem> ExpandRule(const RepeatRule& rule) {
  if (auto problem = MalformedRule(rule)) return *problem;
  const int64_t firstDay = DayNumber(rule.From);
  // The limit counts from the series' first date; no first date lies beyond the first window.
  int64_t endDay = DayNumber(AddYears(rule.From, MaxSeriesYears));  // exclusive
  std::vector<Date> dates;
  for (int64_t day = firstDay; day < endDay; ++day) {
    const Date date = DateOfDayNumber(day);
    // The window of a series that starts near the end of year 9999 reaches past it, where dates no
    // longer fit the eight-digit form.
    if (date.Year > 9999) break;
    if (rule.Until && *rule.Until < date) break;
    if (!Matches(rule, date)) continue;
    // The start need not match the rule itself: a Monday series may start on a Wednesday. The
    // window is therefore set again from the first real date.
    if (dates.empty()) endDay = DayNumber(AddYears(date, MaxSeriesYears));
    dates.push_back(date);
    if (rule.Count != 0 && static_cast<int32_t>(dates.size()) == rule.Count) break;
    // A count is already capped by MalformedRule, so only a series with an end date can get here.
    // One date above the limit is let in, which tells a series of exactly the limit from a longer
    // one.
    if (static_cast<int32_t>(dates.size()) > MaxOccurrences) break;
  }
  if (dates.empty()) return RepeatProblem{"the rule gives no date"};
  if (static_cast<int32_t>(dates.size()) > MaxOccurrences) return RepeatProblem{"a series has at most 500 occurrences"};
  // Leaving the loop does not show why it ended. A counted series must have reached its count, and
  // an end date must lie before the exclusive end of the window; otherwise the window cut the
  // series off.
  const bool endsInside = rule.Count != 0 ? static_cast<int32_t>(dates.size()) == rule.Count
                                          : DayNumber(*rule.Until) < endDay;
  if (!endsInside) return RepeatProblem{"a series lasts at most two years"};
  return dates;
}

std::string CompactDate(const Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", date.Year, date.Month, date.Day);
  return text;
}

std::optional<Date> ParseCompactDate(const std::string& text) {
  if (text.size() != 8) return std::nullopt;
  // With eight digits assured, std::stoi cannot throw, and signs or spaces are refused. ValidDate
  // then rejects days such as 20270229.
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  const Date date{std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)), std::stoi(text.substr(6, 2))};
  if (!ValidDate(date)) return std::nullopt;
  return date;
}

std::string DateInWords(const Date& date) {
  return NumberText(date.Day) + " " + MonthNames[date.Month] + " " + NumberText(date.Year);
}

std::string RuleText(const RepeatRule& rule) {
  std::string text = RulePattern(rule);
  // Working days and weekly rules share the same FREQ and BYDAY form, so this extra mark is what
  // lets ParseRuleText tell them apart.
  if (rule.Kind == RepeatKind::WorkingDays) text += ";X-WORKINGDAYS=1";
  text += ";FROM=" + CompactDate(rule.From);
  // Every second Monday and Friday from 28 December 2026, ten times, becomes
  // FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,FR;WKST=MO;FROM=20261228;COUNT=10.
  text += rule.Until ? ";UNTIL=" + CompactDate(*rule.Until) : ";COUNT=" + NumberText(rule.Count);
  return text;
}

// Gives nullopt for text that lacks a needed part or describes a malformed rule. BYMONTHDAY and
// BYMONTH serve only to recognise the kind or are not read at all; the day and month come from
// FROM.
std::optional<RepeatRule> ParseRuleText(const std::string& text) {
  auto pairs = SplitPairs(text);
  RepeatRule rule;
  const auto from = ParseCompactDate(pairs["FROM"]);
  if (!from) return std::nullopt;
  rule.From = *from;
  if (pairs.count("INTERVAL")) {
    const auto interval = PositiveNumber(pairs["INTERVAL"]);
    if (!interval) return std::nullopt;
    rule.Interval = *interval;
  }
  // These references stay valid although later lookups may add names, because inserting into a
  // std::map does not move its elements.
  const std::string& frequency = pairs["FREQ"];
  const std::string& byDay = pairs["BYDAY"];
  if (frequency == "WEEKLY") {
    const auto weekdays = ParseWeekdayCodes(byDay);
    if (!weekdays) return std::nullopt;
    rule.Weekdays = *weekdays;
    rule.Kind = pairs.count("X-WORKINGDAYS") ? RepeatKind::WorkingDays : RepeatKind::Weekly;
  } else if (frequency == "MONTHLY" && pairs.count("BYMONTHDAY")) {
    rule.Kind = RepeatKind::MonthlyByDate;
  } else if (frequency == "MONTHLY" && byDay.size() > 2) {
    rule.Kind = RepeatKind::MonthlyByWeekday;
    // Cuts off the two weekday letters, so "2TU" leaves 2. The weekday itself is taken from FROM,
    // as in RulePattern.
    const auto ordinal = TextToInteger(byDay.substr(0, byDay.size() - 2));
    if (!ordinal) return std::nullopt;
    rule.Ordinal = *ordinal;
  } else if (frequency == "YEARLY") {
    rule.Kind = RepeatKind::Yearly;
  } else {
    return std::nullopt;
  }
  if (pairs.count("UNTIL")) {
    // With UNTIL present COUNT is not looked at, so the rule gets only one end.
    rule.Until = ParseCompactDate(pairs["UNTIL"]);
    if (!rule.Until) return std::nullopt;
  } else {
    const auto count = PositiveNumber(pairs["COUNT"]);
    if (!count) return std::nullopt;
    rule.Count = *count;
  }
  if (MalformedRule(rule)) return std::nullopt;
  return rule;
}

// Leaves out FROM and the working-day mark, which belong to the stored text only. The end is
// written as UNTIL even for a counted rule, so the caller supplies the matching end text.
std::string RecurrenceRule(const RepeatRule& rule, const std::string& untilText) {
  return RulePattern(rule) + ";UNTIL=" + untilText;
}

// Expects a rule that passes MalformedRule, since the month and weekday index the name tables
// directly.
std::string RuleInWords(const RepeatRule& rule) {
  std::string words;
  switch (rule.Kind) {
    case RepeatKind::WorkingDays:
      words = "every working day";
      break;
    case RepeatKind::Weekly:
      // One weekday reads as "every second Monday", several as "every second week on Monday and
      // Friday"; joining the interval straight to several names would be ambiguous. The bit count
      // equals the number of weekdays because only bits 1 to 7 may be set.
      if (rule.Interval == 1 || __builtin_popcount(rule.Weekdays) == 1)
        words = Every(rule.Interval) + " " + WeekdayList(rule.Weekdays);
      else
        words = Every(rule.Interval) + " week on " + WeekdayList(rule.Weekdays);
      break;
    case RepeatKind::MonthlyByDate:
      words = Every(rule.Interval) + " month on the " + NumberWithSuffix(rule.From.Day);
      break;
    case RepeatKind::MonthlyByWeekday:
      words = Every(rule.Interval) + " month on the " +
              (rule.Ordinal == LastWeekdayOrdinal ? std::string("last") : OrdinalWord(rule.Ordinal)) + " " +
              DayNames[WeekdayNumber(rule.From)];
      break;
    case RepeatKind::Yearly:
      words = Every(rule.Interval) + " year on " + NumberText(rule.From.Day) + " " + MonthNames[rule.From.Month];
      break;
  }
  if (rule.Until) return words + " until " + DateInWords(*rule.Until);
  return words + ", " + NumberText(rule.Count) + (rule.Count == 1 ? " time" : " times");
}
