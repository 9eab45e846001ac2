// Free times for a clashing appointment: the next starts at which every participant
// of the check list is free for the whole duration, within working hours.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "orvo/entries/ConflictCheck.h"
#include "orvo/calendar/Dates.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"

// Offered on the appointment's own day, an hour (or the appointment's length) apart.
inline constexpr int32_t FreeTimesSameDay = 3;
// Then the first free time on each of this many following working days.
inline constexpr int32_t FreeTimesNextWorkingDays = 5;
inline constexpr int32_t FreeTimesDays = 60;

// Working days (index 1 = Monday .. 7 = Sunday) and the day slots [First, End).
struct WorkingHours {
  std::array<bool, 8> Days{false, true, true, true, true, true, false, false};
  int32_t First = 8 * 4;
  int32_t End = 18 * 4;
};

// [site] WorkingDays ("1,2,3,4,5") and WorkingHours ("08:00-18:00") of orvo.ini;
// a value that is not of that form ends the request with an exception.
WorkingHours ReadWorkingHours(const SiteConfig& site);

struct FreeTime {
  ::Date Date;
  int32_t Slot = 0;
};

// Starts at which every id's year files (as the conflict check of the action reads them)
// are free for the action's duration, all of it in working hours, within FreeTimesDays:
// up to FreeTimesSameDay on the action's day from its start on, each at least an hour
// (or the action's length) after the one before, then the first on each of the next
// FreeTimesNextWorkingDays working days that has one. Each id's files are read once.
std::vector<FreeTime> FindFreeTimes(const SiteConfig& site, FileCache& files, const AppointmentChange& action,
                                    const std::vector<int32_t>& ids, const WorkingHours& hours);

// The free times for a clashing appointment action: every participant of the check list,
// once each, within the site's working hours.
std::vector<FreeTime> FreeTimesFor(const SiteConfig& site, FileCache& files, const AppointmentChange& action,
                                   const CheckList& list);
