// The appointment conflict check: the participant check list and one id's scan.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orvo/entries/Changes.h"

#include "orvo/store/EntryLists.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Spans.h"

struct CheckEntry {
  int32_t Id = 0;
  bool Free = true;
  std::optional<ExtendedAppointment> Clash;  // date and start day slot of the appointment in the way
  std::optional<StoredSpan> Away;            // else the away span on one of the appointment's days
};

using CheckList = std::vector<CheckEntry>;

// The participants of an appointment to add or change.
CheckList BuildCheckList(const SiteConfig& site, FileCache& files, const AppointmentChange& action);
bool AllFree(const CheckList& list);
// Free (nullopt) or the clash, for one id.
std::optional<ExtendedAppointment> CheckConflict(const SiteConfig& site, FileCache& files,
                                                 const AppointmentChange& action, int32_t id);
// The first away span of the id on a day the appointment touches; nullopt when none.
std::optional<StoredSpan> CheckAway(const SiteConfig& site, FileCache& files, const AppointmentChange& action,
                                    int32_t id);
// The id's year file as the check reads it: all zero when missing, and without the
// appointment that an edit replaces.
std::string CheckedYearBuffer(const SiteConfig& site, FileCache& files, const AppointmentChange& action, int32_t id,
                              int32_t year);
