// Each parser looks its parameters up in table order (a missing one gives error005),
// then converts and checks them (an invalid one gives error004), and only then makes
// its record and fills it. Times come in hours and minutes and are kept in
// quarter-hour slots.
#include "orvo/request/ActionParsers.h"

#include <initializer_list>
#include <optional>
#include <vector>

#include "base/IdList.h"
#include "base/Numbers.h"
#include "orvo/request/Params.h"
#include "orvo/request/ViewBuild.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/store/Spans.h"
#include "orvo/calendar/Dates.h"
#include "orvo/calendar/TimeGrid.h"

namespace {

// An appointment lasts at most a layout year.
constexpr int64_t MaxStart = SlotsPerDay - 1;
constexpr int64_t MaxDuration = int64_t{LayoutDaysPerYear} * SlotsPerDay;

// Minutes count only in whole quarter hours.
int64_t QuarterHours(int64_t minutes) { return minutes / MinutesPerSlot; }

// What the forms offer: hours of a day and minutes of an hour. "-3" hours or "75"
// minutes would be stored as some other time than the one typed.
bool IsHourOfDay(int32_t hours) { return hours >= 0 && hours < HoursPerDay; }
bool IsMinuteOfHour(int32_t minutes) { return minutes >= 0 && minutes < MinutesPerHour; }

// A count of slots, with its text as the record keeps it.
TextNumber Slots(int64_t slots) { return {NumberText(slots), static_cast<int32_t>(slots)}; }

// hours x 4 plus the minutes' quarter hours; nullopt when not a slot of the day.
std::optional<TextNumber> ComputeStart(const std::string& hoursText, const std::string& minutesText) {
  const auto hours = TextToInteger(hoursText);
  const auto minutes = TextToInteger(minutesText);
  if (!hours || !minutes || !IsHourOfDay(*hours) || !IsMinuteOfHour(*minutes)) return std::nullopt;
  const int64_t slots = int64_t{*hours} * SlotsPerHour + QuarterHours(*minutes);
  if (slots < 0 || slots > MaxStart) return std::nullopt;
  return Slots(slots);
}

// days x 96, plus hours x 4 when positive, plus the minutes' quarter hours.
std::optional<TextNumber> ComputeDuration(const std::string& daysText, const std::string& hoursText,
                                          const std::string& minutesText) {
  const auto days = TextToInteger(daysText);
  const auto hours = TextToInteger(hoursText);
  const auto minutes = TextToInteger(minutesText);
  if (!days || !hours || !minutes || *days < 0 || !IsHourOfDay(*hours) || !IsMinuteOfHour(*minutes))
    return std::nullopt;
  const int64_t slots = int64_t{*days} * SlotsPerDay + int64_t{*hours} * SlotsPerHour + QuarterHours(*minutes);
  if (slots > MaxDuration) return std::nullopt;
  return Slots(slots);
}

// "YYYY-MM-DD", as a date field sends it; nullopt when not a day of the calendar.
std::optional<Date> ConvertIsoDate(const std::string& text) {
  if (text.size() < 10 || text[text.size() - 3] != '-' || text[text.size() - 6] != '-') return std::nullopt;
  const auto year = TextToInteger(text.substr(0, text.size() - 6));
  const auto month = TextToInteger(text.substr(text.size() - 5, 2));
  const auto day = TextToInteger(text.substr(text.size() - 2));
  if (!year || !month || !day || *year < 1 || *year > 9999 || *month < 1 || *month > 12) return std::nullopt;
  if (*day < 1 || *day > MonthLength(*year, *month)) return std::nullopt;
  return Date{*year, *month, *day};
}

// The length from an end the form sent ("enddate", "endhours", "endminutes"), which
// its script keeps in step with the length fields; without "endhours" the length
// fields stand. nullopt for an end before the start or a length past a layout year.
std::optional<TextNumber> ApplyEnd(std::string& workingText, const Date& date, const TextNumber& start,
                                   const TextNumber& duration) {
  const Parameter hoursText = GetParameter("endhours", workingText);
  if (!hoursText.Found) return duration;
  const Parameter minutesText = GetParameter("endminutes", workingText);
  const Parameter dateText = GetParameter("enddate", workingText);
  const std::optional<Date> endDate = dateText.Found ? ConvertIsoDate(dateText.Value) : date;
  if (!endDate) return std::nullopt;
  const auto hours = TextToInteger(hoursText.Value);
  const auto minutes = minutesText.Found ? TextToInteger(minutesText.Value) : std::optional<int32_t>(0);
  if (!hours || !minutes || *hours < 0 || *hours >= HoursPerDay || *minutes < 0 || *minutes >= MinutesPerHour)
    return std::nullopt;
  const int64_t slots = DaysBetween(date, *endDate) * SlotsPerDay + int64_t{*hours} * SlotsPerHour +
                        *minutes / MinutesPerSlot - start.Value;
  if (slots < 0 || slots > MaxDuration) return std::nullopt;
  return Slots(slots);
}

// The old start addresses the stored entry in a year file: "None" (or -1) or a slot of the day.
std::optional<TextNumber> ConvertStartOld(const std::string& text) {
  const auto value = ConvertNoneOrInteger(text);
  if (!value || value->Value < -1 || value->Value > MaxStart) return std::nullopt;
  return value;
}

// The lists, entry and view fields every entry action shares, in lookup order.
struct ActionLists : ActionIdLists {
  std::string EntryIdOld, Entry, ViewOld;
};

std::optional<ActionLists> LookUpActionLists(std::string& workingText) {
  const auto found = LookUpParameters(workingText, {"useridlist", "groupidlist", "useridlistold", "groupidlistold",
                                                    "entryidold", "entry", "viewold", "useridlistview",
                                                    "groupidlistview"});
  if (!found) return std::nullopt;
  const std::vector<std::string>& v = *found;
  const ActionIdLists idLists{IdList(v[0]), IdList(v[2]), IdList(v[7]), IdList(v[1]), IdList(v[3]), IdList(v[8])};
  return ActionLists{idLists, v[4], v[5], v[6]};
}

const std::initializer_list<const char*> DateNames = {"year", "month", "day", "yearold", "monthold", "dayold"};

// The parameters an entry action looked up: the six date texts, then the kind's own
// values in the order of its names, and the lists.
struct ActionLookup {
  std::vector<std::string> Values;
  ActionLists Lists;
};

// nullopt when a parameter is missing.
std::optional<ActionLookup> LookUpAction(std::string& workingText, std::initializer_list<const char*> kindNames) {
  ActionLookup found;
  auto dates = LookUpParameters(workingText, DateNames);
  if (!dates) return std::nullopt;
  const auto own = LookUpParameters(workingText, kindNames);
  if (!own) return std::nullopt;
  found.Values = std::move(*dates);
  found.Values.insert(found.Values.end(), own->begin(), own->end());
  auto lists = LookUpActionLists(workingText);
  if (!lists) return std::nullopt;
  found.Lists = std::move(*lists);
  return found;
}

// What every entry action converts: the two dates and the old entry id.
struct ActionCommon {
  SentDate Date, OldDate;
  TextNumber EntryIdOld;
};

// The new date (with "Current") and the old date (without). What is stored must be a day
// of the calendar: 31 April or 29 February of a common year would be written where no
// day is shown. The old date only finds what is stored, so it is not held to that.
std::optional<ActionCommon> ConvertCommon(const ParseInput& in, const ActionLookup& found) {
  const std::vector<std::string>& v = found.Values;
  const auto date = ConvertDate(v[0], v[1], v[2], &in.Today);
  if (!date || date->Value.Day > MonthLength(date->Value.Year, date->Value.Month)) return std::nullopt;
  const auto oldDate = ConvertDate(v[3], v[4], v[5], nullptr);
  const auto entryIdOld = ConvertNoneOrInteger(found.Lists.EntryIdOld);
  if (!oldDate || !entryIdOld) return std::nullopt;
  ActionCommon common;
  common.Date = *date;
  common.OldDate = *oldDate;
  common.EntryIdOld = *entryIdOld;
  return common;
}

// An added or changed entry must belong to somebody: an entry of nobody would be
// stored nowhere without a word. A delete carries the lists it had.
bool NobodyChosen(const ParseInput& in, const ActionLists& lists) {
  return VerbOf(in.Kind) != EntryVerb::Delete && lists.UserIdList.Empty() && lists.GroupIdList.Empty();
}

Refusal NobodyChosenRefusal() { return {Error008, ""}; }

template <typename Record>
void FillCommon(const ParseInput& in, Record& record, const ActionCommon& common, const ActionLists& lists) {
  record.Kind = in.Kind;
  record.Date = common.Date;
  record.OldDate = common.OldDate;
  record.EntryIdOld = common.EntryIdOld;
  CopyActionLists(record, lists);
  record.Entry = lists.Entry;
}

// "first-last": the entry ids of the notes a clashing add was stored as, one a day of a
// run of at most 367 days.
std::optional<NoteIds> ConvertNoteIds(const std::string& text) {
  const size_t dash = text.find('-');
  if (dash == std::string::npos) return std::nullopt;
  const auto first = TextToInteger(text.substr(0, dash));
  const auto last = TextToInteger(text.substr(dash + 1));
  if (!first || !last || *first < 1 || *last < *first || *last - *first > LayoutDaysPerYear) return std::nullopt;
  return NoteIds{*first, *last};
}

// The weekday numbers of a list ("1,3"), as bits; nullopt when an item is no weekday.
std::optional<uint32_t> ConvertWeekdays(const std::string& list) {
  uint32_t weekdays = 0;
  for (const std::string& item : ListItems(list)) {
    const auto day = TextToInteger(item);
    if (!day || *day < 1 || *day > 7) return std::nullopt;
    weekdays |= 1u << *day;
  }
  return weekdays;
}

// "YYYY-MM-DD", as a date field sends it.
std::optional<Date> ConvertFieldDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  return ParseCompactDate(text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2));
}

// How a new appointment repeats, from "repeat" and its companions: nothing when it
// does not; a refusal when any part is not valid or the rule gives no series within
// the limits. The rule's start is the appointment's date.
std::variant<std::optional<RepeatRule>, Refusal> ConvertRepeat(const ParseInput& in, std::string& workingText,
                                                               const Date& from) {
  const std::string kind = GetParameter("repeat", workingText).Value;
  const Parameter every = GetParameter("repeatevery", workingText);
  const std::string days = GetParameter("repeatdays", workingText).Value;
  const std::string end = GetParameter("repeatend", workingText).Value;
  const std::string until = GetParameter("repeatuntil", workingText).Value;
  const std::string count = GetParameter("repeatcount", workingText).Value;
  if (kind.empty() || kind == "never") return std::optional<RepeatRule>{};
  RepeatRule rule;
  rule.From = from;
  if (kind == "workingdays") {
    rule.Kind = RepeatKind::WorkingDays;
  } else if (kind == "weekly") {
    rule.Kind = RepeatKind::Weekly;
  } else if (kind == "monthly") {
    rule.Kind = RepeatKind::MonthlyByDate;
  } else if (kind == "monthlyweekday" || kind == "monthlylastweekday") {
    rule.Kind = RepeatKind::MonthlyByWeekday;
    rule.Ordinal = kind == "monthlylastweekday" ? LastWeekdayOrdinal : WeekdayOrdinal(from);
  } else if (kind == "yearly") {
    rule.Kind = RepeatKind::Yearly;
  } else {
    return Refusal{Error004, "unknown repeat rule"};
  }
  if (every.Found && !every.Value.empty()) {
    const auto interval = TextToInteger(every.Value);
    if (!interval || *interval < 1) return Refusal{Error004, "the repeat interval is not a positive number"};
    rule.Interval = *interval;
  }
  if (rule.Kind == RepeatKind::Weekly || rule.Kind == RepeatKind::WorkingDays) {
    const auto weekdays = ConvertWeekdays(rule.Kind == RepeatKind::Weekly ? days : in.Site.WorkingDays);
    if (!weekdays) return Refusal{Error004, "a repeat weekday is not valid"};
    rule.Weekdays = *weekdays;
  }
  if (end == "count") {
    const auto times = TextToInteger(count);
    if (!times || *times < 1) return Refusal{Error004, "the number of times is not a positive number"};
    rule.Count = *times;
  } else if (end == "date") {
    rule.Until = ConvertFieldDate(until);
    if (!rule.Until) return Refusal{Error004, "the end date of the series is not a date"};
  } else {
    return Refusal{Error004, "the series has no end"};
  }
  const auto expanded = ExpandRule(rule);
  if (auto* problem = std::get_if<RepeatProblem>(&expanded)) return Refusal{Error004, problem->Cause};
  return std::optional<RepeatRule>{rule};
}

// "leaveout": compact dates of a series not to store, separated by commas.
std::optional<std::vector<Date>> ConvertLeaveOut(const std::string& list) {
  std::vector<Date> dates;
  for (const std::string& item : ListItems(list)) {
    const auto date = ParseCompactDate(item);
    if (!date) return std::nullopt;
    dates.push_back(*date);
  }
  return dates;
}

// A span lasts 1 to MaxSpanDays days and ends within the calendar.
bool SpanFits(const Date& first, int32_t days) {
  return days >= 1 && days <= MaxSpanDays && SpanLastDay(first, days).Year <= 9999;
}

// "YYYY-MM-DD", a day of the calendar not before first: the span's length in days up to it.
std::optional<TextNumber> SpanDaysTo(const Date& first, const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = TextToInteger(text.substr(0, 4));
  const auto month = TextToInteger(text.substr(5, 2));
  const auto day = TextToInteger(text.substr(8, 2));
  if (!year || !month || !day || *year < 1 || *month < 1 || *month > 12 || *day < 1 ||
      *day > MonthLength(*year, *month))
    return std::nullopt;
  const Date last{*year, *month, *day};
  if (last < first) return std::nullopt;
  Date walk = first;
  int32_t count = 1;
  for (; walk < last && count <= MaxSpanDays; ++count) StepForward(walk, 1);
  if (count > MaxSpanDays) return std::nullopt;
  return TextNumber{NumberText(count), count};
}

}  // namespace

Parsed<AppointmentChange> ParseAppointmentAction(const ParseInput& in, std::string& workingText) {
  const auto found = LookUpAction(workingText, {"timehours", "timeminutes", "durationdays", "durationhours",
                                                "durationminutes", "startold", "durationold"});
  if (!found) return MissingParameter();
  const std::vector<std::string>& v = found->Values;

  const auto common = ConvertCommon(in, *found);
  if (!common) return InvalidParameter();
  const auto start = ComputeStart(v[6], v[7]);
  if (!start) return InvalidParameter();
  auto duration = ComputeDuration(v[8], v[9], v[10]);
  if (!duration) return InvalidParameter();
  const auto startOld = ConvertStartOld(v[11]);
  if (!startOld) return InvalidParameter();
  const auto durationOld = ConvertNoneOrInteger(v[12]);
  if (!durationOld) return InvalidParameter();
  duration = ApplyEnd(workingText, common->Date.Value, *start, *duration);
  if (!duration) return InvalidParameter();
  // An appointment shorter than a quarter hour would be stored nowhere. A delete's
  // length is not used.
  if (duration->Value == 0 && VerbOf(in.Kind) != EntryVerb::Delete) return InvalidParameter();
  NoteIds replacedNotes;
  const Parameter notes = GetParameter("clashnotes", workingText);
  if (notes.Found && !notes.Value.empty()) {
    const auto ids = ConvertNoteIds(notes.Value);
    if (!ids) return InvalidParameter();
    replacedNotes = *ids;
  }
  std::optional<RepeatRule> repeat;
  if (VerbOf(in.Kind) == EntryVerb::Add) {
    auto converted = ConvertRepeat(in, workingText, common->Date.Value);
    if (auto* refusal = std::get_if<Refusal>(&converted)) return *refusal;
    repeat = std::get<std::optional<RepeatRule>>(converted);
  }
  const auto leaveOut = ConvertLeaveOut(GetParameter("leaveout", workingText).Value);
  if (!leaveOut) return InvalidParameter();
  SeriesScope scope = SeriesScope::This;
  TextNumber seriesId{"", 0};
  if (VerbOf(in.Kind) != EntryVerb::Add) {
    const std::string scopeText = GetParameter("seriesscope", workingText).Value;
    if (scopeText == "following") scope = SeriesScope::Following;
    else if (scopeText == "all") scope = SeriesScope::All;
    else if (!scopeText.empty() && scopeText != "this") return InvalidParameter();
    const Parameter series = GetParameter("seriesid", workingText);
    if (series.Found && !series.Value.empty()) {
      const auto converted = ConvertInteger(series.Value);
      if (!converted || converted->Value < 1) return InvalidParameter();
      seriesId = *converted;
    }
  }
  if (NobodyChosen(in, found->Lists)) return NobodyChosenRefusal();

  AppointmentChange record;
  FillCommon(in, record, *common, found->Lists);
  record.Repeat = repeat;
  record.LeaveOut = *leaveOut;
  record.Scope = scope;
  record.SeriesId = seriesId.Value;
  record.ReplacedNotes = replacedNotes;
  record.Start = *start;
  record.StartOld = *startOld;
  record.Duration = *duration;
  record.DurationOld = *durationOld;
  return record;
}

Parsed<GeneralNoteChange> ParseGeneralNoteAction(const ParseInput& in, std::string& workingText) {
  const auto found = LookUpAction(workingText, {});
  if (!found) return MissingParameter();

  const auto common = ConvertCommon(in, *found);
  if (!common) return InvalidParameter();
  if (NobodyChosen(in, found->Lists)) return NobodyChosenRefusal();

  GeneralNoteChange record;
  FillCommon(in, record, *common, found->Lists);
  return record;
}

Parsed<TimedNoteChange> ParseTimedNoteAction(const ParseInput& in, std::string& workingText) {
  const auto found = LookUpAction(workingText, {"timehours", "timeminutes", "startold"});
  if (!found) return MissingParameter();
  const std::vector<std::string>& v = found->Values;

  const auto common = ConvertCommon(in, *found);
  if (!common) return InvalidParameter();
  const auto start = ComputeStart(v[6], v[7]);
  if (!start) return InvalidParameter();
  const auto startOld = ConvertStartOld(v[8]);
  if (!startOld) return InvalidParameter();
  if (NobodyChosen(in, found->Lists)) return NobodyChosenRefusal();

  TimedNoteChange record;
  FillCommon(in, record, *common, found->Lists);
  record.Start = *start;
  record.StartOld = *startOld;
  return record;
}

Parsed<DailyChange> ParseDailyAction(const ParseInput& in, std::string& workingText) {
  const auto found = LookUpAction(workingText, {"duration", "durationold"});
  if (!found) return MissingParameter();
  const std::vector<std::string>& v = found->Values;

  const auto common = ConvertCommon(in, *found);
  if (!common) return InvalidParameter();
  const auto converted = ConvertInteger(v[6]);
  const auto durationOld = ConvertNoneOrInteger(v[7]);
  if (!converted || !durationOld) return InvalidParameter();
  TextNumber duration = *converted;
  const Parameter lastDay = GetParameter("lastday", workingText);
  if (VerbOf(in.Kind) != EntryVerb::Delete) {
    if (lastDay.Found && !lastDay.Value.empty()) {
      const auto days = SpanDaysTo(common->Date.Value, lastDay.Value);
      if (!days) return InvalidParameter();
      duration = *days;
    }
    if (!SpanFits(common->Date.Value, duration.Value)) return InvalidParameter();
  }
  if (NobodyChosen(in, found->Lists)) return NobodyChosenRefusal();

  DailyChange record;
  FillCommon(in, record, *common, found->Lists);
  record.Away = in.Kind == RequestKind::AddDaily4 || in.Kind == RequestKind::EditDaily4 ||
                in.Kind == RequestKind::DeleteDaily4;
  record.Duration = duration;
  record.DurationOld = *durationOld;
  return record;
}

Parsed<PreferencesChange> ParsePreferencesAction(const ParseInput&, std::string& workingText) {
  const auto found = LookUpParameters(workingText, {"useridlistview", "groupidlistview", "refreshrate"});
  if (!found) return MissingParameter();
  const std::vector<std::string>& v = *found;

  PreferencesChange record;
  record.Users = IdList(v[0]);
  record.Groups = IdList(v[1]);
  record.Refresh = TextToInteger(v[2]);
  const Parameter groupShow = GetParameter("groupshow", workingText);
  if (groupShow.Found) {
    if (groupShow.Value != "members" && groupShow.Value != "group") return InvalidParameter();
    record.Members = groupShow.Value == "members";
  }
  return record;
}
