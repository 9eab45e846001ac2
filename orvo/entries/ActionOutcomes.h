// What an entry action's own pages show, loaded and decided before any page is made:
// who is in the way of a clashing appointment and with what, the free times offered,
// and who an edit took off an entry. The pages only fill their templates from these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orvo/entries/Changes.h"
#include "orvo/entries/ConflictCheck.h"
#include "orvo/entries/FreeTimes.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Spans.h"

// The appointment in a participant's way, as their diary holds it.
struct ClashingAppointment {
  Date StartDate;
  int32_t StartSlot = 0;
  bool Found = false;  // its start was found in the diary: Length and Text are known
  int32_t Length = 0;  // counted slots
  std::string Text;
};

// An away span in a participant's way, with its text.
struct AwaySpan {
  StoredSpan Span;
  std::string Text;
};

// One participant in the way: an appointment or else an away span.
struct ClashReport {
  int32_t Id = 0;    // a user (> 0) or a group
  std::string Name;  // the shown name
  std::optional<ClashingAppointment> Appointment;
  std::optional<AwaySpan> Away;
};

// The conflict page of one appointment.
struct ConflictModel {
  std::vector<ClashReport> Clashes;
  std::vector<FreeTime> FreeTimes;
};

// One clashing date of a series with who is in the way.
struct DatedClashes {
  Date Day;
  std::vector<ClashReport> Clashes;
};

// An edit took participants off an entry: those still holding it, asked about.
struct RemovedFromEntry {
  IdList Users;   // the old list's items the new list lacks, as sent, joined by ","
  IdList Groups;
  std::vector<std::string> Names;  // shown names: the users, then the groups
};

// The participants of the check list that are not free, in list order, with what is in
// their way.
std::vector<ClashReport> ReportClashes(const SiteConfig& site, FileCache& files, const CheckList& list);
// The clashes and the free times for every participant of the list.
ConflictModel DecideConflict(const SiteConfig& site, FileCache& files, const AppointmentChange& action,
                             const CheckList& list);

// The items of oldList that are not in newList (searched past an empty item), in old
// order, joined by ",".
IdList RemovedItems(const IdList& oldList, const IdList& newList);
// Who an edit takes off the entry; nullopt when it takes nobody off (or is no edit).
std::optional<RemovedFromEntry> RemovedBy(const SiteConfig& site, FileCache& files, const AppointmentChange& action);
std::optional<RemovedFromEntry> RemovedBy(const SiteConfig& site, FileCache& files, const TimedNoteChange& action);
std::optional<RemovedFromEntry> RemovedBy(const SiteConfig& site, FileCache& files, const GeneralNoteChange& action);
