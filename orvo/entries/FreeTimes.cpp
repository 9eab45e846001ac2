/*
 * Lays everybody's diary on one row of quarters counted from the wanted start. Taken quarters,
 * days away and time outside working hours are marked in that shared row, a running count over the
 * appointment's length turns it into possible starts, and a few are offered: some on the same day,
 * then at most one per later working day. The working hours come from the site's settings and are
 * checked before the search.
 */
#include "orvo/entries/FreeTimes.h"

#include <algorithm>
#include <chrono>

#include "orvo/calendar/TimeGrid.h"
#include "base/Errors.h"
#include "base/IniFile.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/store/StoreLayout.h"
#include "orvo/store/Spans.h"
#include "orvo/store/Writing.h"

namespace {

using std::chrono::days;
using std::chrono::sys_days;

// "08:30" gives 8 * 4 + 30 / 15 = 34. "24:00" passes as 96, because the end of a range is
// exclusive and may be midnight; "24:15" and "08:10" give nullopt.
std::optional<int32_t> ClockSlot(const std::string& text) {
  if (text.size() != 5 || text[2] != ':') return std::nullopt;
  for (size_t i : {0, 1, 3, 4})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  const int32_t hours = std::stoi(text.substr(0, 2)), minutes = std::stoi(text.substr(3, 2));
  if (minutes % MinutesPerSlot != 0 || minutes >= MinutesPerHour || hours > HoursPerDay ||
      (hours == HoursPerDay && minutes != 0))
    return std::nullopt;
  return hours * SlotsPerHour + minutes / MinutesPerSlot;
}

sys_days DayOf(const Date& date) { return sys_days(std::chrono::year(date.Year) / date.Month / date.Day); }

Date DateOf(sys_days day) {
  const std::chrono::year_month_day date{day};
  return {static_cast<int32_t>(date.year()), static_cast<int32_t>(static_cast<unsigned>(date.month())),
          static_cast<int32_t>(static_cast<unsigned>(date.day()))};
}

// Marks busy[k] for every counted quarter k from the first slot on that the id's
// diary holds an appointment in, reading each of its year files once.
void MarkBusy(const SiteConfig& site, FileCache& files, const AppointmentChange& action, int32_t id, int32_t year,
              int32_t slotIndex, std::vector<bool>& busy) {
  Position position = PositionOfSlot(slotIndex);
  size_t k = 0;
  while (k < busy.size()) {
    const std::string buffer = CheckedYearBuffer(site, files, action, id, year);
    for (; k < busy.size() && position.Byte < YearFileSize; StepPositionForward(position)) {
      // The absent 29 February of a common year is no time.
      if (IsLeapDaySkip(year, position)) continue;
      const SlotFlags flags = DecodeSlot(buffer, position);
      if (flags.Start || flags.Continues) busy[k] = true;
      // k moves only for real quarters, so busy[k] means the same time for every id and agrees
      // with the caller's date arithmetic across 28 February.
      ++k;
    }
    position = Position{0, 0};
    ++year;
  }
}

}  // namespace

WorkingHours ReadWorkingHours(const SiteConfig& site) {
  WorkingHours hours;
  const std::string dayList = site.WorkingDays;
  // The struct starts with Monday to Friday set; uncleared, they would stay working days whatever
  // the setting lists.
  hours.Days.fill(false);
  bool any = false;
  // Read as an id list is: 0 and texts that are no number are passed over.
  for (const int32_t day : IdList(dayList).Ids()) {
    if (day < 1 || day > 7) throw DiaryError("[site] WorkingDays holds " + NumberText(day) + ", not 1..7");
    hours.Days[static_cast<size_t>(day)] = any = true;
  }
  if (!any) throw DiaryError("[site] WorkingDays names no day");
  const std::string range = site.WorkingHours;
  // A text under five characters only makes substr(0, 5) shorter, which ClockSlot refuses;
  // substr(6) runs only once the length is known to be 11.
  const auto first = ClockSlot(range.substr(0, 5));
  const auto end = range.size() == 11 && range[5] == '-' ? ClockSlot(range.substr(6)) : std::nullopt;
  // A range over midnight such as 22:00-06:00 is refused as well, as 88 >= 24.
  if (!first || !end || *first >= *end) throw DiaryError("[site] WorkingHours is not of the form 08:00-18:00");
  hours.First = *first;
  hours.End = *end;
  return hours;
}

std::vector<FreeTime> FindFreeTimes(const SiteConfig& site, FileCache& files, const AppointmentChange& action,
                                    const std::vector<int32_t>& ids, const WorkingHours& hours) {
  const Date& from = action.Date.Value;
  const int32_t startSlot = action.Start.Value;
  const int32_t duration = action.Duration.Value;
  std::vector<FreeTime> found;
  const auto slotIndex = SlotIndexOf(from, startSlot);
  if (duration <= 0 || !slotIndex) return found;
  const size_t starts = static_cast<size_t>(FreeTimesDays) * SlotsPerDay;
  // The row is longer than the list of starts so that a run from the last start still fits: with
  // 60 days and duration 4, starts is 5760, window 5764, and the highest index read below is 5759
  // + 4 = 5763.
  const size_t window = starts + static_cast<size_t>(duration);

  // blocked[k]: quarter k from the start is taken for someone or outside working hours.
  std::vector<bool> blocked(window, false);
  for (int32_t id : ids) MarkBusy(site, files, action, id, from.Year, *slotIndex, blocked);
  const sys_days firstDay = DayOf(from);
  // Days on which someone is away are no time for the appointment.
  const size_t dayCount = (static_cast<size_t>(startSlot) + window) / SlotsPerDay + 1;
  std::vector<bool> awayDay(dayCount, false);
  for (size_t d = 0; d < dayCount; ++d) {
    const Date date = DateOf(firstDay + days(static_cast<int64_t>(d)));
    for (int32_t id : ids) awayDay[d] = awayDay[d] || MarkedAway(site, files, id, date);
  }
  for (size_t k = 0; k < window; ++k) {
    // Quarters since midnight of the first day: start 40 and k 60 give 100, which is slot 4 of the
    // next day.
    const int64_t quarter = startSlot + static_cast<int64_t>(k);
    const sys_days day = firstDay + days(quarter / SlotsPerDay);
    const int32_t slot = static_cast<int32_t>(quarter % SlotsPerDay);
    const auto weekday = std::chrono::weekday(day).iso_encoding();
    if (!hours.Days[weekday] || slot < hours.First || slot >= hours.End ||
        awayDay[static_cast<size_t>(quarter / SlotsPerDay)])
      blocked[k] = true;
  }

  // free[k]: no blocked quarter lies in [k, k + duration).
  std::vector<bool> free(starts, false);
  // Number of blocked quarters in the run that begins at k. Sliding it costs two lookups per
  // start, however long the appointment is.
  size_t blockedInRun = 0;
  for (size_t k = 0; k < static_cast<size_t>(duration); ++k) blockedInRun += blocked[k] ? 1 : 0;
  for (size_t k = 0; k < starts; ++k) {
    free[k] = blockedInRun == 0;
    // The quarter leaving the run was counted before, so the unsigned count cannot drop below
    // zero. free[k] has to be set before this step, while the count still covers k.
    blockedInRun -= blocked[k] ? 1 : 0;
    blockedInRun += blocked[k + static_cast<size_t>(duration)] ? 1 : 0;
  }
  const auto offer = [&](size_t k) {
    const int64_t quarter = startSlot + static_cast<int64_t>(k);
    found.push_back({DateOf(firstDay + days(quarter / SlotsPerDay)), static_cast<int32_t>(quarter % SlotsPerDay)});
  };

  // The action's own day, from its start on.
  const size_t spacing = static_cast<size_t>(std::max(duration, SlotsPerHour));
  const size_t dayEnd = static_cast<size_t>(SlotsPerDay - startSlot);
  for (size_t k = 0; k < dayEnd && found.size() < static_cast<size_t>(FreeTimesSameDay);) {
    if (!free[k]) {
      ++k;
      continue;
    }
    offer(k);
    k += spacing;
  }
  // The first free start of each following working day.
  int32_t workingDays = 0;
  for (int64_t day = 1; workingDays < FreeTimesNextWorkingDays; ++day) {
    const int64_t dayStart = day * SlotsPerDay - startSlot;
    if (dayStart >= static_cast<int64_t>(starts)) break;
    if (!hours.Days[std::chrono::weekday(firstDay + days(day)).iso_encoding()]) continue;
    // Counted before the day is searched: a fully booked working day uses up one of the places and
    // offers nothing.
    ++workingDays;
    const size_t end = std::min(starts, static_cast<size_t>(dayStart + SlotsPerDay));
    for (size_t k = static_cast<size_t>(dayStart); k < end; ++k) {
      if (!free[k]) continue;
      offer(k);
      break;
    }
  }
  return found;
}

std::vector<FreeTime> FreeTimesFor(const SiteConfig& site, FileCache& files, const AppointmentChange& action,
                                   const CheckList& list) {
  // An id listed twice would have its year files gone through again without changing the result.
  std::vector<int32_t> ids;
  for (const CheckEntry& entry : list)
    if (std::find(ids.begin(), ids.end(), entry.Id) == ids.end()) ids.push_back(entry.Id);
  return FindFreeTimes(site, files, action, ids, ReadWorkingHours(site));
}
