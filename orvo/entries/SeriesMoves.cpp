/*
 * Tries each whole-hour shift of a series within working hours and keeps those where the conflict
 * check finds everyone free on all dates.
 */
#include "orvo/entries/SeriesMoves.h"

#include "orvo/calendar/TimeGrid.h"
#include "orvo/entries/ConflictCheck.h"
#include "orvo/entries/FreeTimes.h"

namespace {

bool FreeOnEveryDate(const SiteConfig& site, FileCache& files, const AppointmentChange& action, int32_t start,
                     const std::vector<Date>& dates) {
  AppointmentChange occurrence = action;
  // Without its repeat the copy is checked as a single appointment, one date at a time.
  occurrence.Repeat.reset();
  occurrence.Start = TextNumber{NumberText(start), start};
  for (const Date& date : dates) {
    occurrence.Date = Sent(date);
    if (!AllFree(BuildCheckList(site, files, occurrence))) return false;
  }
  return true;
}

}  // namespace

std::vector<int32_t> SeriesFreeStarts(const SiteConfig& site, FileCache& files, const AppointmentChange& action,
                                      const std::vector<Date>& dates) {
  const WorkingHours hours = ReadWorkingHours(site);
  const int32_t duration = action.Duration.Value;
  const int32_t minute = action.Start.Value % SlotsPerHour;
  // With First 34 (08:30) and minute 1 this gives 33, before opening, so the next line moves it to
  // 37 (09:15).
  int32_t start = hours.First - hours.First % SlotsPerHour + minute;
  if (start < hours.First) start += SlotsPerHour;
  std::vector<int32_t> starts;
  for (; start + duration <= hours.End; start += SlotsPerHour)
    if (start != action.Start.Value && FreeOnEveryDate(site, files, action, start, dates)) starts.push_back(start);
  return starts;
}
