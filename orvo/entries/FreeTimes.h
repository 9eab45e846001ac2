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

inline constexpr int32_t FreeTimesWanted = 5;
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

// Up to FreeTimesWanted starts, from the action's start on and within FreeTimesDays, at
// which every id's year files (as the conflict check of the action reads them) are free
// for the action's duration, all of it in working hours. Each id's files are read once.
std::vector<FreeTime> FindFreeTimes(const SiteConfig& site, FileCache& files, const AppointmentChange& action,
                                    const std::vector<int32_t>& ids, const WorkingHours& hours);

// The free times for a clashing appointment action: every participant of the check list,
// once each, within the site's working hours.
std::vector<FreeTime> FreeTimesFor(const SiteConfig& site, FileCache& files, const AppointmentChange& action,
                                   const CheckList& list);
