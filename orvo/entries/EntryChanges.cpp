#include "orvo/entries/EntryChanges.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/AdminRecords.h"
#include "base/Errors.h"
#include "orvo/entries/ChangePlaces.h"
#include "orvo/entries/ConflictCheck.h"
#include "orvo/store/DayNotes.h"
#include "orvo/store/EntryHistory.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/store/Spans.h"
#include "orvo/store/StoreLayout.h"
#include "orvo/lock/WriteLock.h"
#include "orvo/store/Writing.h"

namespace {

// Numbers of an id list up to its first empty item; items that are no number or 0 are skipped.
std::vector<int32_t> ListIds(const std::string& list) {
  std::vector<int32_t> ids;
  ForEachListId(list, [&ids](const std::string&, int32_t id) { ids.push_back(id); });
  return ids;
}

// The users, then the groups, of an entry; one named twice counts once.
std::vector<int32_t> Participants(const std::string& users, const std::string& groups) {
  std::vector<int32_t> ids;
  for (const std::string* list : {&users, &groups}) {
    for (int32_t id : ListIds(*list)) {
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
  }
  return ids;
}

// Runs work while holding the write lock; without it nothing may be written. The lock
// goes back on every path. work answers whether it stored what it was asked to; when it
// did not (a refusal, a clashing edit) or failed, what it wrote on the way (year files
// the conflict check created, a write cut short) is taken back.
template <typename Work>
void UnderWriteLock(const SiteConfig& site, FileCache& files, Work work) {
  WriteLockHold hold(site.Monitor);
  if (!hold.Held())
    throw DiaryError("Cannot obtain the write lock within " + std::to_string(site.Monitor.WaitSeconds) +
                     " seconds from the monitor " + site.Monitor.Program + " on the socket " +
                     site.Monitor.Socket);
  // Anything read before the lock may have been changed by another writer since.
  files.Forget();
  // An action that fails (a full disk, an unreadable file) takes back what it wrote: no
  // orphan texts, participants files or year files are left to eat the space.
  files.OpenJournal();
  bool stored = false;
  try {
    stored = work();
  } catch (...) {
    files.UndoJournal();
    throw;
  }
  if (stored)
    files.CloseJournal();
  else
    files.UndoJournal();
  hold.Release();
}

// The next entry id, taken from the counter at once: should the action fail or be
// interrupted after this, the id is never handed out again.
TextNumber TakeEntryId(EntryCounter& counter) {
  const int32_t next = counter.NextId();
  counter.Write(next);
  return TextNumber{NumberText(next), next};
}

// Written once, when the entry is created: users in list order, then groups.
void WriteParticipantsFile(const SiteConfig& site, FileCache& files, const std::string& entryIdText,
                           const std::vector<int32_t>& participants) {
  files.CreateFileExclusive(ParticipantsFilePath(site.DiaryPath, entryIdText), EncodeIdFile(participants));
}

// What an entry action does: add, edit (remove the old copy, add the new) or delete.
struct ActionMode {
  bool Adding;
  bool Deleting;
};

// Where a participant's copy of the entry the action changes lies, as path(site, id, place) names it.
template <typename Record, typename PathAt>
auto OldPathOf(const Record& action, PathAt path) {
  return [&action, path](const SiteConfig& site, int32_t id) { return path(site, id, OldPlaceOf(action)); };
}

ActionMode ModeOf(EntryVerb verb) { return {verb == EntryVerb::Add, verb == EntryVerb::Delete}; }

// Checked under the lock before anything is written; the error page when the action
// must write nothing. Every new participant needs a folder, or the entry would be
// stored for only some of them. An edit or delete acts only on the entry its form
// showed: some old participant still holds a copy of the old entry id where the form
// says; otherwise another request has changed or deleted it meanwhile.
template <typename Record, typename OldPath>
std::optional<Answer> RefusalToWrite(const SiteConfig& site, FileCache& files, const Record& action,
                                     const std::vector<int32_t>& participants, OldPath oldPath) {
  const ActionMode mode = ModeOf(action.Verb);
  if (!mode.Adding) {
    bool stands = false;
    for (int32_t id : Participants(action.UserIdListOld, action.GroupIdListOld)) {
      const std::optional<std::string> path = oldPath(site, id);
      stands = stands || (path && FileExists(*path));
    }
    if (!stands) return Answer(Error007, "the entry " + action.EntryIdOld.Text + " was changed or deleted meanwhile");
    // Read (and kept) before any write: a participants file that cannot be read ends the
    // action with nothing changed rather than halfway through.
    files.ReadBinaryFile(ParticipantsFilePath(site.DiaryPath, action.EntryIdOld.Text));
  }
  if (!mode.Deleting) {
    for (int32_t id : participants) {
      if (!FolderExists(ParticipantFolder(site.DiaryPath, id))) throw DiaryError("No diary folder for participant " + NumberText(id));
    }
  }
  return std::nullopt;
}

// Sets the action's entry id and calls store for each participant. A delete only
// reads the counter; otherwise the id is taken and the participants file written.
template <typename Record, typename Store>
void StoreForParticipants(const SiteConfig& site, FileCache& files, Record& action,
                          const std::vector<int32_t>& participants, bool deleting, Store store) {
  // Read under the lock: another writer may have advanced it since the request began.
  EntryCounter counter(site.CounterPath);
  action.BaseId = counter.Last();
  action.EntryId = deleting ? TextNumber{NumberText(action.BaseId + 1), action.BaseId + 1} : TakeEntryId(counter);
  // The participants file before any copy: an interrupted action leaves copies that a
  // delete can find, never copies without it.
  if (!deleting) {
    WriteParticipantsFile(site, files, action.EntryId.Text, participants);
    // An edit continues the entry it replaces: calendar clients keep it as one event.
    if (action.Verb == EntryVerb::Edit)
      WriteEntryHistory(files, site.DiaryPath, action.EntryId.Value,
                        HistoryAfterEdit(ReadEntryHistory(files, site.DiaryPath, action.EntryIdOld.Value)));
    action.BaseId = action.EntryId.Value;
  }
  for (int32_t id : participants) store(id);
}

template <typename Record>
ReturnToView ReturnViewOf(const Record& action) {
  return {action.ViewOld == "Day", action.Date, action.UserIdListView, action.GroupIdListView};
}

// After a change that was written: an edit that took participants off asks whether to
// delete their copies; otherwise the view the form came from.
template <typename Record>
ActionEnd NextPage(const Record& action) {
  if (RemovedParticipants(action)) return AskAboutRemoved{};
  return ReturnViewOf(action);
}

// A note never clashes: it is stored for every participant under the lock, then the
// next page is shown. storeFor(id, mode) writes or removes one participant's copy.
template <typename Record, typename OldPath, typename StoreFor>
ActionEnd RunNoteAction(const SiteConfig& site, FileCache& files, Record& action, OldPath oldPath, StoreFor storeFor) {
  const ActionMode mode = ModeOf(action.Verb);
  const std::vector<int32_t> participants = Participants(action.UserIdList, action.GroupIdList);
  std::optional<Answer> refusal;
  UnderWriteLock(site, files, [&] {
    refusal = RefusalToWrite(site, files, action, participants, oldPath);
    if (refusal) return false;
    StoreForParticipants(site, files, action, participants, mode.Deleting, [&](int32_t id) { storeFor(id, mode); });
    return true;
  });
  if (refusal) return *refusal;
  return NextPage(action);
}

// The days a clashing new appointment touches: one timed note (and entry) for each.
int64_t NoteDaysOf(const AppointmentChange& action) {
  const int64_t end = int64_t{action.Start.Value} + action.Duration.Value;
  return (end + SlotsPerDay - 1) / SlotsPerDay;
}

// A clashing add is kept as notes only while that stays a handful per participant; a
// longer one would fill the diaries with copies nobody asked for.
std::optional<Answer> TooLargeForNotes(const AppointmentChange& action, const std::vector<int32_t>& participants) {
  const int64_t days = NoteDaysOf(action);
  const int64_t notes = days * static_cast<int64_t>(participants.size());
  if (days > MaxClashNoteDays)
    return Answer(Error014, "a clashing appointment of " + NumberText(days) + " days is not kept as notes");
  if (notes > MaxClashNoteCopies)
    return Answer(Error014, "a clashing appointment would be kept as " + NumberText(notes) + " notes");
  return std::nullopt;
}

// A clashing new appointment becomes one timed note per day it touches, each its own entry.
void StoreAsTimedNotes(const SiteConfig& site, FileCache& files, AppointmentChange& action,
                       const std::vector<int32_t>& participants) {
  Date workingDate = action.Date.Value;
  int32_t start = action.Start.Value;
  std::string text = action.Entry;
  int32_t covered = 0;
  EntryCounter counter(site.CounterPath);
  counter.NextId(NoteDaysOf(action));  // every id there before the first note is written
  int32_t lastId = counter.Last();
  action.StoredNotes = {lastId + 1, lastId};
  while (action.Duration.Value > covered) {
    action.EntryId = TakeEntryId(counter);
    lastId = action.EntryId.Value;
    WriteParticipantsFile(site, files, action.EntryId.Text, participants);
    for (int32_t id : participants) WriteTimedNote(site, files, id, {workingDate, start, action.EntryId.Text}, text);
    if (covered == 0) {
      covered = SlotsPerDay - start;
      start = 0;
      text += " (cont.)";
    } else {
      covered += SlotsPerDay;
    }
    StepForward(workingDate, 1);
  }
  action.BaseId = lastId;
  action.StoredNotes.Last = lastId;
}

}  // namespace

ActionEnd ChangeAppointment(const SiteConfig& site, FileCache& files, AppointmentChange& action) {
  const ActionMode mode = ModeOf(action.Verb);
  const std::vector<int32_t> participants = Participants(action.UserIdList, action.GroupIdList);

  CheckList checkList;
  bool free = true;
  std::optional<Answer> refusal;
  UnderWriteLock(site, files, [&] {
    refusal = RefusalToWrite(site, files, action, participants, OldPathOf(action, AppointmentPath));
    if (refusal) return false;
    if (!mode.Deleting) {
      checkList = BuildCheckList(site, files, action);
      free = AllFree(checkList);
    }
    if (!free && mode.Adding) {
      refusal = TooLargeForNotes(action, participants);
      if (refusal) return false;
    }
    if (free) {
      StoreForParticipants(site, files, action, participants, mode.Deleting, [&](int32_t id) {
        if (!mode.Deleting) EnsureYearFiles(site, files, id, action.Date.Value.Year);
        if (!mode.Adding && StillListed(action, id)) RemoveAppointment(site, files, id, OldPlaceOf(action));
        if (!mode.Deleting) WriteAppointment(site, files, id, NewPlaceOf(action), action.Duration.Value, action.Entry);
      });
    } else if (mode.Adding) {
      StoreAsTimedNotes(site, files, action, participants);
    }
    // A free time chosen after a clashing add: the appointment replaces the notes that add
    // was stored as, whether it is stored now as an appointment or as notes again.
    if (mode.Adding && !action.ReplacedNotes.Empty())
      RemoveNotesOfEntries(site, files, action.ReplacedNotes.First, action.ReplacedNotes.Last);
    // A clashing edit writes nothing.
    return free || mode.Adding;
  });

  if (refusal) return *refusal;
  if (free) return NextPage(action);
  return ShowClash{std::move(checkList)};
}

ActionEnd ChangeTimedNote(const SiteConfig& site, FileCache& files, TimedNoteChange& action) {
  return RunNoteAction(site, files, action, OldPathOf(action, TimedNotePath),
                       [&action, &site, &files](int32_t id, const ActionMode& mode) {
                         if (!mode.Deleting) WriteTimedNote(site, files, id, NewPlaceOf(action), action.Entry);
                         if (!mode.Adding && StillListed(action, id))
                           RemoveTimedNote(site, files, id, OldPlaceOf(action));
                       });
}

ActionEnd ChangeDayNote(const SiteConfig& site, FileCache& files, GeneralNoteChange& action) {
  return RunNoteAction(site, files, action, OldPathOf(action, DayNotePath),
                       [&action, &site, &files](int32_t id, const ActionMode& mode) {
                         if (!mode.Deleting) WriteDayNote(site, files, id, NewPlaceOf(action), action.Entry);
                         if (!mode.Adding && StillListed(action, id))
                           RemoveDayNote(site, files, id, OldPlaceOf(action));
                       });
}

namespace {

// Everyone who may hold a copy of the span an edit or delete changes: its old lists and
// its participants file, each once.
std::vector<int32_t> SpanHolders(const SiteConfig& site, FileCache& files, const DailyChange& action) {
  std::vector<int32_t> holders = Participants(action.UserIdListOld, action.GroupIdListOld);
  for (int32_t id : ReadIdFile(files, ParticipantsFilePath(site.DiaryPath, NumberText(action.EntryIdOld.Value))))
    if (id != 0 && std::find(holders.begin(), holders.end(), id) == holders.end()) holders.push_back(id);
  return holders;
}

// Checked under the lock before anything is written, as for the other entries.
std::optional<Answer> RefusalToWriteSpan(const SiteConfig& site, FileCache& files, const DailyChange& action,
                                         const std::vector<int32_t>& holders, const std::vector<int32_t>& participants) {
  const ActionMode mode = ModeOf(action.Verb);
  const std::string oldId = NumberText(action.EntryIdOld.Value);
  if (!mode.Adding && std::none_of(holders.begin(), holders.end(), [&](int32_t id) {
        return FindSpanAt(site, files, id, action.OldDate.Value, oldId).has_value();
      }))
    return Answer(Error007, "the span " + action.EntryIdOld.Text + " was changed or deleted meanwhile");
  if (!mode.Deleting) {
    for (int32_t id : participants)
      if (!FolderExists(ParticipantFolder(site.DiaryPath, id)))
        return Answer(Error004, "no diary folder for participant " + NumberText(id));
  }
  return std::nullopt;
}

}  // namespace

ActionEnd ChangeDaily(const SiteConfig& site, FileCache& files, DailyChange& action) {
  const ActionMode mode = ModeOf(action.Verb);
  const std::vector<int32_t> participants = Participants(action.UserIdList, action.GroupIdList);
  std::optional<Answer> refusal;
  UnderWriteLock(site, files, [&] {
    const std::vector<int32_t> holders = mode.Adding ? std::vector<int32_t>{} : SpanHolders(site, files, action);
    refusal = RefusalToWriteSpan(site, files, action, holders, participants);
    if (refusal) return false;
    EntryCounter counter(site.CounterPath);
    action.BaseId = counter.Last();
    action.EntryId = TextNumber{NumberText(action.BaseId + 1), action.BaseId + 1};
    StoredSpan span;
    if (!mode.Deleting) {
      action.EntryId = TakeEntryId(counter);
      action.BaseId = action.EntryId.Value;
      // The participants file before any copy, so that an interrupted add stays deletable.
      WriteParticipantsFile(site, files, action.EntryId.Text, participants);
      span.Kind = action.Away ? SpanKind::Away : SpanKind::AllDay;
      span.First = action.Date.Value;
      span.Days = action.Duration.Value;
      span.Last = SpanLastDay(span.First, span.Days);
      span.EntryId = action.EntryId;
    }
    // An edit takes the old span from all who held it, then writes the new one.
    for (int32_t id : holders) RemoveSpan(site, files, id, action.OldDate.Value, NumberText(action.EntryIdOld.Value));
    if (!mode.Deleting)
      for (int32_t id : participants) WriteSpan(site, files, id, span, action.Entry);
    return true;
  });
  if (refusal) return *refusal;
  return ReturnViewOf(action);
}

namespace {

// Numbers of the old list that the new list lacks.
bool AnyTakenOff(const std::string& oldList, const std::string& newList) {
  for (int32_t id : ListIds(oldList)) {
    if (!ListContains(newList, id)) return true;
  }
  return false;
}

template <typename Record>
bool TakenOff(const Record& action) {
  // Only an edit can take participants off an entry.
  return action.Verb == EntryVerb::Edit &&
         (AnyTakenOff(action.UserIdListOld, action.UserIdList) || AnyTakenOff(action.GroupIdListOld, action.GroupIdList));
}

}  // namespace

ReturnToView ReturnViewAfter(const AppointmentChange& action) { return ReturnViewOf(action); }

bool RemovedParticipants(const AppointmentChange& action) { return TakenOff(action); }
bool RemovedParticipants(const TimedNoteChange& action) { return TakenOff(action); }
bool RemovedParticipants(const GeneralNoteChange& action) { return TakenOff(action); }
