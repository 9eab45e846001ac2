/*
 * Checks how a RepeatRule expands into dates and how it is turned into text. Rule fills in a rule,
 * Dates passes it to ExpandRule and unwraps the result, and the tests compare that with dates
 * worked out by hand. A rule ends either by Count or by Until, so tests that set Until pass a
 * count of 0 first. Rules that break a limit must give a RepeatProblem in place of dates. The
 * later tests cover the stored text and its parser, the iCalendar form, the wording in English and
 * the day numbers beneath the dates.
 */
#include <gtest/gtest.h>

#include "orvo/calendar/Repeats.h"

namespace {

// Bit n stands for weekday n, with Monday as 1, so bit 0 is unused.
constexpr uint32_t Mon = 1u << 1, Tue = 1u << 2, Wed = 1u << 3, Fri = 1u << 5;
// Bits 1 to 5 are set: 2 + 4 + 8 + 16 + 32 = 0x3E.
constexpr uint32_t MonToFri = 0x3Eu;

// A refused rule fails the calling test with the problem's cause and gives an empty list.
std::vector<Date> Dates(const RepeatRule& rule) {
  auto result = ExpandRule(rule);
  if (auto* problem = std::get_if<RepeatProblem>(&result)) {
    ADD_FAILURE() << problem->Cause;
    return {};
  }
  return std::get<std::vector<Date>>(result);
}

// The defaults suit kinds that need no weekday set, step or ordinal. Until is left for the caller
// to set, and then count must be 0, because a rule with two ends is refused.
RepeatRule Rule(RepeatKind kind, Date from, int32_t count, uint32_t weekdays = 0, int32_t interval = 1,
                int32_t ordinal = 0) {
  RepeatRule rule;
  rule.Kind = kind;
  rule.From = from;
  rule.Count = count;
  rule.Weekdays = weekdays;
  rule.Interval = interval;
  rule.Ordinal = ordinal;
  return rule;
}

TEST(Repeats, WeeklyStartsOnTheFirstChosenWeekdayOnOrAfterTheDate) {
  // 2 January 2027 is a Saturday.
  EXPECT_EQ(Dates(Rule(RepeatKind::Weekly, {2027, 1, 2}, 3, Mon | Wed)),
            (std::vector<Date>{{2027, 1, 4}, {2027, 1, 6}, {2027, 1, 11}}));
}

// The first date lies in the week of Monday 4 January, so the next week that counts starts on 18
// January. Monday the 4th itself is before the start and drops out.
TEST(Repeats, EveryNthWeekCountsWeeksFromTheFirstDatesWeek) {
  // Wednesday 6 January 2027; every second week on Monday and Wednesday.
  EXPECT_EQ(Dates(Rule(RepeatKind::Weekly, {2027, 1, 6}, 4, Mon | Wed, 2)),
            (std::vector<Date>{{2027, 1, 6}, {2027, 1, 18}, {2027, 1, 20}, {2027, 2, 1}}));
}

TEST(Repeats, WorkingDaysSkipTheWeekend) {
  EXPECT_EQ(Dates(Rule(RepeatKind::WorkingDays, {2027, 1, 7}, 4, MonToFri)),
            (std::vector<Date>{{2027, 1, 7}, {2027, 1, 8}, {2027, 1, 11}, {2027, 1, 12}}));
}

// Count is the number of dates found, not of months passed: four dates reach from January to July.
TEST(Repeats, MonthlyOnThe31stSkipsMonthsWithout) {
  EXPECT_EQ(Dates(Rule(RepeatKind::MonthlyByDate, {2027, 1, 31}, 4)),
            (std::vector<Date>{{2027, 1, 31}, {2027, 3, 31}, {2027, 5, 31}, {2027, 7, 31}}));
}

TEST(Repeats, MonthlyOnTheSecondTuesdayAndTheLastFriday) {
  // 12 January 2027 is the second Tuesday of January.
  EXPECT_EQ(Dates(Rule(RepeatKind::MonthlyByWeekday, {2027, 1, 12}, 3, 0, 1, 2)),
            (std::vector<Date>{{2027, 1, 12}, {2027, 2, 9}, {2027, 3, 9}}));
  // 29 January 2027 is the last Friday of January.
  EXPECT_EQ(Dates(Rule(RepeatKind::MonthlyByWeekday, {2027, 1, 29}, 3, 0, 1, LastWeekdayOrdinal)),
            (std::vector<Date>{{2027, 1, 29}, {2027, 2, 26}, {2027, 3, 26}}));
}

// 2029 has no 29 February, and the rule does not move the date to a neighbouring day.
TEST(Repeats, YearlyOn29FebruaryFallsOnlyInLeapYears) {
  RepeatRule rule = Rule(RepeatKind::Yearly, {2028, 2, 29}, 0);
  rule.Until = Date{2029, 12, 31};
  EXPECT_EQ(Dates(rule), (std::vector<Date>{{2028, 2, 29}}));
}

TEST(Repeats, UntilIsInclusive) {
  RepeatRule rule = Rule(RepeatKind::Weekly, {2027, 6, 1}, 0, Tue, 2);
  rule.Until = Date{2027, 6, 29};
  EXPECT_EQ(Dates(rule), (std::vector<Date>{{2027, 6, 1}, {2027, 6, 15}, {2027, 6, 29}}));
}

TEST(Repeats, LimitsAndBadRulesAreProblems) {
  struct Case {
    const char* Name;
    RepeatRule Rule;
  };
  RepeatRule endBeforeStart = Rule(RepeatKind::Weekly, {2027, 6, 1}, 0, Tue);
  endBeforeStart.Until = Date{2027, 5, 1};
  RepeatRule overTwoYears = Rule(RepeatKind::Weekly, {2027, 6, 1}, 0, Tue);
  // Exactly two years after the start is already too late; 31 May 2029, the day before, is the
  // last end accepted.
  overTwoYears.Until = Date{2029, 6, 1};
  RepeatRule bothEnds = Rule(RepeatKind::Weekly, {2027, 6, 1}, 3, Tue);
  bothEnds.Until = Date{2027, 7, 1};
  // February 2027 begins on a Monday and has 28 days, so its Mondays are 1, 8, 15 and 22. A rule
  // that matches nothing is a problem, not an empty list.
  RepeatRule noDate = Rule(RepeatKind::MonthlyByWeekday, {2027, 2, 1}, 0, 0, 1, 5);
  noDate.Until = Date{2027, 2, 28};  // no fifth Monday in February 2027
  // The end is within two years, but the span holds 104 full weeks and three more working days:
  // 104 * 5 + 3 = 523 dates, over the limit of 500.
  RepeatRule twoYearsOfWorkingDays = Rule(RepeatKind::WorkingDays, {2027, 6, 1}, 0, MonToFri);
  twoYearsOfWorkingDays.Until = Date{2029, 5, 31};
  const Case cases[] = {
      {"zero count", Rule(RepeatKind::Weekly, {2027, 6, 1}, 0, Tue)},
      {"negative count", Rule(RepeatKind::Weekly, {2027, 6, 1}, -3, Tue)},
      {"over 500", Rule(RepeatKind::WorkingDays, {2027, 6, 1}, 501, MonToFri)},
      {"two years of working days pass 500", twoYearsOfWorkingDays},
      {"54 of every second week pass two years", Rule(RepeatKind::Weekly, {2027, 6, 1}, 54, Tue, 2)},
      {"no weekday", Rule(RepeatKind::Weekly, {2027, 6, 1}, 3, 0)},
      {"zero interval", Rule(RepeatKind::Weekly, {2027, 6, 1}, 3, Tue, 0)},
      {"impossible first date", Rule(RepeatKind::Weekly, {2027, 2, 29}, 3, Tue)},
      {"bad ordinal", Rule(RepeatKind::MonthlyByWeekday, {2027, 1, 1}, 3, 0, 1, 6)},
      {"end before start", endBeforeStart},
      {"until past two years", overTwoYears},
      {"two ends", bothEnds},
      {"no date at all", noDate},
  };
  for (const Case& c : cases) EXPECT_TRUE(std::holds_alternative<RepeatProblem>(ExpandRule(c.Rule))) << c.Name;
}

TEST(Repeats, TheLimitsThemselvesAreAccepted) {
  EXPECT_EQ(Dates(Rule(RepeatKind::Weekly, {2027, 6, 1}, 104, Tue)).size(), 104u);
  // 52 steps of 14 days are 728 days, which ends on 29 May 2029. A 54th date would need 742 days
  // and pass two years.
  EXPECT_EQ(Dates(Rule(RepeatKind::Weekly, {2027, 6, 1}, 53, Tue, 2)).back(), (Date{2029, 5, 29}));
  RepeatRule rule = Rule(RepeatKind::Weekly, {2027, 6, 1}, 0, Tue);
  rule.Until = Date{2029, 5, 31};
  EXPECT_EQ(Dates(rule).back(), (Date{2029, 5, 29}));
  // Every day of the week over two years passes 500: refused.
  EXPECT_TRUE(std::holds_alternative<RepeatProblem>(ExpandRule(Rule(RepeatKind::Weekly, {2027, 6, 1}, 501, 0xFE))));
  // 0xFE sets bits 1 to 7, all weekdays, so 500 dates are 500 days in a row and stay within two
  // years.
  EXPECT_EQ(Dates(Rule(RepeatKind::Weekly, {2027, 6, 1}, 500, 0xFE)).size(), 500u);
}

TEST(Repeats, StoredTextRoundTrips) {
  RepeatRule until = Rule(RepeatKind::Weekly, {2027, 1, 5}, 0, Tue, 2);
  until.Until = Date{2027, 6, 30};
  EXPECT_EQ(RuleText(until), "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU;WKST=MO;FROM=20270105;UNTIL=20270630");
  const RepeatRule rules[] = {
      until,
      Rule(RepeatKind::WorkingDays, {2027, 1, 5}, 10, MonToFri),
      Rule(RepeatKind::MonthlyByDate, {2027, 1, 31}, 10, 0, 3),
      Rule(RepeatKind::MonthlyByWeekday, {2027, 1, 29}, 10, 0, 1, LastWeekdayOrdinal),
      Rule(RepeatKind::Yearly, {2028, 2, 29}, 2),
  };
  // Compares whole rules, so a field lost in either direction fails here.
  for (const RepeatRule& rule : rules) EXPECT_EQ(ParseRuleText(RuleText(rule)), rule) << RuleText(rule);
  // Refused in turn for an unknown frequency, an unknown weekday and an impossible date, 30
  // February.
  EXPECT_FALSE(ParseRuleText("FREQ=HOURLY;FROM=20270105;COUNT=3"));
  EXPECT_FALSE(ParseRuleText("FREQ=WEEKLY;BYDAY=XX;FROM=20270105;COUNT=3"));
  EXPECT_FALSE(ParseRuleText("FREQ=WEEKLY;BYDAY=TU;FROM=20270230;COUNT=3"));
}

// The end is written from the second argument and not from Count, so "X" appears unchanged after
// UNTIL. Working days become a weekly rule with five days.
TEST(Repeats, RecurrenceRuleNamesTheIcalendarParts) {
  EXPECT_EQ(RecurrenceRule(Rule(RepeatKind::MonthlyByWeekday, {2027, 1, 29}, 3, 0, 1, LastWeekdayOrdinal), "X"),
            "FREQ=MONTHLY;BYDAY=-1FR;UNTIL=X");
  EXPECT_EQ(RecurrenceRule(Rule(RepeatKind::Yearly, {2028, 2, 29}, 2), "X"),
            "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29;UNTIL=X");
  EXPECT_EQ(RecurrenceRule(Rule(RepeatKind::WorkingDays, {2027, 1, 5}, 3, MonToFri), "X"),
            "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;WKST=MO;UNTIL=X");
}

// With one weekday the interval goes before its name, as in "every second Tuesday"; with several
// it goes before "week" and the days follow.
TEST(Repeats, RuleInWords) {
  RepeatRule secondTuesday = Rule(RepeatKind::Weekly, {2027, 1, 5}, 0, Tue, 2);
  secondTuesday.Until = Date{2027, 6, 30};
  EXPECT_EQ(RuleInWords(secondTuesday), "every second Tuesday until 30 June 2027");
  EXPECT_EQ(RuleInWords(Rule(RepeatKind::Weekly, {2027, 1, 4}, 10, Mon | Wed | Fri)),
            "every Monday, Wednesday and Friday, 10 times");
  EXPECT_EQ(RuleInWords(Rule(RepeatKind::Weekly, {2027, 1, 4}, 1, Mon | Wed, 3)),
            "every third week on Monday and Wednesday, 1 time");
  EXPECT_EQ(RuleInWords(Rule(RepeatKind::MonthlyByWeekday, {2027, 1, 29}, 5, 0, 1, LastWeekdayOrdinal)),
            "every month on the last Friday, 5 times");
  EXPECT_EQ(RuleInWords(Rule(RepeatKind::MonthlyByDate, {2027, 1, 31}, 5)), "every month on the 31st, 5 times");
  EXPECT_EQ(RuleInWords(Rule(RepeatKind::Yearly, {2028, 2, 29}, 2)), "every year on 29 February, 2 times");
}

// The thousand steps pass 29 February 2000 and two further year ends. Each must raise the number
// by exactly one, and DateOfDayNumber must lead back to the same date.
TEST(Repeats, DayNumbersAreContinuous) {
  Date date{1999, 12, 25};
  for (int i = 0; i < 1000; ++i) {
    Date next = date;
    StepForward(next, 1);
    ASSERT_EQ(DayNumber(next), DayNumber(date) + 1) << CompactDate(date);
    ASSERT_EQ(DateOfDayNumber(DayNumber(next)), next);
    date = next;
  }
}

}  // namespace
