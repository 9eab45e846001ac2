// The entry actions: add, change and delete appointments, timed notes and day notes.
// Each acts on its typed request and says which page the request ends on.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "orvo/entries/ActionOutcomes.h"
#include "orvo/entries/ConflictCheck.h"
#include "orvo/entries/Changes.h"
#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"

// Back to the view the form came from: the day page when Day, else the week page.
struct ReturnToView {
  bool Day = false;
  SentDate Date;
  IdList UserIdList;
  IdList GroupIdList;
};
// An edit took participants off the entry: the page that asks whether to delete their copies.
struct AskAboutRemoved {
  RemovedFromEntry Removed;
};
// A clashing appointment: the conflict page, its clashes and free times decided.
struct ShowClash {
  ConflictModel Conflict;
};
// A series that clashes on some of its dates: nothing was written; each clashing date
// with who is in the way of that date's occurrence.
struct ShowSeriesClash {
  std::vector<DatedClashes> Clashes;
  std::vector<int32_t> FreeStarts;  // starts of the day free on every date (SeriesMoves.h)
};
// Where an entry action ends; an Answer is an error page (nothing was written).
using ActionEnd = std::variant<ReturnToView, AskAboutRemoved, ShowClash, ShowSeriesClash, Answer>;

// A clashing new appointment is stored as one timed note a day for each participant, at
// most this many days and this many notes in all; a larger one is refused (error014).
inline constexpr int64_t MaxClashNoteDays = 31;
inline constexpr int64_t MaxClashNoteCopies = 2000;

// The record gets the ids the action gave it (BaseId, EntryId, StoredNotes).
ActionEnd ChangeAppointment(const SiteConfig& site, FileCache& files, AppointmentChange& action);
ActionEnd ChangeTimedNote(const SiteConfig& site, FileCache& files, TimedNoteChange& action);
ActionEnd ChangeDayNote(const SiteConfig& site, FileCache& files, GeneralNoteChange& action);
// A span: an edit or delete takes the old span from everyone who holds a copy of it.
ActionEnd ChangeDaily(const SiteConfig& site, FileCache& files, DailyChange& action);

// The view an entry action returns to when nothing else is to be shown.
ReturnToView ReturnViewAfter(const AppointmentChange& action);

// True when an edit leaves out an old participant.
bool RemovedParticipants(const AppointmentChange& action);
bool RemovedParticipants(const TimedNoteChange& action);
bool RemovedParticipants(const GeneralNoteChange& action);
