#include "orvo/entries/EntryChanges.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/AdminRecords.h"
#include "base/Errors.h"
#include "orvo/calendar/TimeGrid.h"
#include "orvo/entries/ChangePlaces.h"
#include "orvo/entries/ConflictCheck.h"
#include "orvo/entries/SeriesMoves.h"
#include "orvo/store/DayNotes.h"
#include "orvo/store/EntryHistory.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/store/Series.h"
#include "orvo/store/Spans.h"
#include "orvo/store/StoreLayout.h"
#include "orvo/lock/WriteLock.h"
#include "orvo/store/Writing.h"

namespace {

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
  // The writes wait in a batch and go to the disk together, step by step, once the work is done.
  files.OpenBatch();
  bool stored = false;
  try {
    stored = work();
    if (stored) files.CommitBatch();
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
  files.CreateFileExclusive(ParticipantsFilePath(site.DiaryPath, entryIdText), EncodeIdFile(participants),
                            WriteStep::Entry);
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
  const ActionMode mode = ModeOf(action.Verb());
  if (!mode.Adding) {
    bool stands = false;
    for (int32_t id : DistinctIds(action.UserIdListOld, action.GroupIdListOld)) {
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
  EntryCounter counter(files, site.CounterPath);
  action.BaseId = counter.Last();
  action.EntryId = deleting ? TextNumber{NumberText(action.BaseId + 1), action.BaseId + 1} : TakeEntryId(counter);
  // The participants file before any copy: an interrupted action leaves copies that a
  // delete can find, never copies without it.
  if (!deleting) {
    WriteParticipantsFile(site, files, action.EntryId.Text, participants);
    // An edit continues the entry it replaces: calendar clients keep it as one event.
    if (action.Verb() == EntryVerb::Edit)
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
ActionEnd NextPage(const SiteConfig& site, FileCache& files, const Record& action) {
  if (auto removed = RemovedBy(site, files, action)) return AskAboutRemoved{std::move(*removed)};
  return ReturnViewOf(action);
}

// A note never clashes: it is stored for every participant under the lock, then the
// next page is shown. storeFor(id, mode) writes or removes one participant's copy.
template <typename Record, typename OldPath, typename StoreFor>
ActionEnd RunNoteAction(const SiteConfig& site, FileCache& files, Record& action, OldPath oldPath, StoreFor storeFor) {
  const ActionMode mode = ModeOf(action.Verb());
  const std::vector<int32_t> participants = DistinctIds(action.UserIdList, action.GroupIdList);
  std::optional<Answer> refusal;
  UnderWriteLock(site, files, [&] {
    refusal = RefusalToWrite(site, files, action, participants, oldPath);
    if (refusal) return false;
    StoreForParticipants(site, files, action, participants, mode.Deleting, [&](int32_t id) { storeFor(id, mode); });
    return true;
  });
  if (refusal) return *refusal;
  return NextPage(site, files, action);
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
  EntryCounter counter(files, site.CounterPath);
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

// The series' dates to store: the rule's, less those the user chose to leave out.
std::vector<Date> SeriesDates(const AppointmentChange& action) {
  std::vector<Date> dates = std::get<std::vector<Date>>(ExpandRule(*action.Repeat));
  std::erase_if(dates, [&action](const Date& date) {
    return std::find(action.LeaveOut.begin(), action.LeaveOut.end(), date) != action.LeaveOut.end();
  });
  return dates;
}

// True when an occurrence still runs when the next one starts.
bool OccurrencesOverlap(const std::vector<Date>& dates, int32_t duration) {
  for (size_t i = 1; i < dates.size(); ++i) {
    const int64_t gap = (DayNumber(dates[i]) - DayNumber(dates[i - 1])) * SlotsPerDay;
    if (gap < duration) return true;
  }
  return false;
}

// The action for one date of the series, as the conflict check takes it.
AppointmentChange OccurrenceOf(const AppointmentChange& action, const Date& date) {
  AppointmentChange occurrence = action;
  occurrence.Date = Sent(date);
  occurrence.Repeat.reset();
  return occurrence;
}

// A date of a series that clashes, with the participants' check list of its occurrence.
struct SeriesClash {
  Date Day;
  CheckList List;
};

// Who is in the way on each clashing date, for the series conflict page.
ShowSeriesClash ShowSeriesClashes(const SiteConfig& site, FileCache& files, const std::vector<SeriesClash>& clashes,
                                  std::vector<int32_t> freeStarts) {
  ShowSeriesClash shown;
  shown.FreeStarts = std::move(freeStarts);
  for (const SeriesClash& clash : clashes) shown.Clashes.push_back({clash.Day, ReportClashes(site, files, clash.List)});
  return shown;
}

// Every date's check, before anything is written; the dates that clash.
std::vector<SeriesClash> SeriesClashes(const SiteConfig& site, FileCache& files, const AppointmentChange& action,
                                       const std::vector<Date>& dates) {
  std::vector<SeriesClash> clashes;
  for (const Date& date : dates) {
    CheckList list = BuildCheckList(site, files, OccurrenceOf(action, date));
    if (!AllFree(list)) clashes.push_back({date, std::move(list)});
  }
  return clashes;
}

// Writes a series whose dates are all free. One counter update reserves the series id
// and every occurrence's id. The record, marked as being written, comes first and lists
// them all; then every participants file and text, made durable together; then each
// participant's year files, once each; then the record is marked complete. An
// interruption leaves written occurrences that are ordinary, deletable entries and a
// record that says which they are and that it is unfinished.
void WriteSeries(const SiteConfig& site, FileCache& files, AppointmentChange& action,
                 const std::vector<int32_t>& participants, const std::vector<Date>& dates) {
  EntryCounter counter(files, site.CounterPath);
  // The series id and one id a date, refused whole when the counter has no room for them.
  const int32_t seriesId = counter.NextId(int64_t{1} + static_cast<int64_t>(dates.size()));
  const int32_t lastId = seriesId + static_cast<int32_t>(dates.size());
  counter.Write(lastId);

  SeriesRecord record{seriesId, *action.Repeat, action.Start.Value, action.Duration.Value, false, {}};
  std::vector<EntryPlace> places;
  for (size_t i = 0; i < dates.size(); ++i) {
    const int32_t entryId = seriesId + 1 + static_cast<int32_t>(i);
    record.Occurrences.push_back({entryId, dates[i], false, {}, 0});
    places.push_back({dates[i], action.Start.Value, NumberText(entryId)});
  }
  WriteSeriesRecord(files, site.DiaryPath, record);
  SeriesIndex index = ReadSeriesIndex(files, site.DiaryPath);
  index.Add({seriesId + 1, lastId, seriesId});
  WriteSeriesIndex(files, site.DiaryPath, index);

  const std::string participantsBytes = EncodeIdFile(participants);
  for (const EntryPlace& place : places)
    files.WriteFileAtomic(ParticipantsFilePath(site.DiaryPath, place.EntryIdText), participantsBytes,
                          Durability::Unsynced);
  for (int32_t id : participants) WriteAppointmentTexts(site, files, id, places, action.Entry);
  SyncStoreFiles(site.DiaryPath);
  for (int32_t id : participants) WriteAppointmentMarks(site, files, id, places, action.Duration.Value);

  record.Complete = true;
  WriteSeriesRecord(files, site.DiaryPath, record);
  action.BaseId = lastId;
  action.EntryId = TextNumber{NumberText(seriesId + 1), seriesId + 1};
}

// A new series: every date is checked before anything is written; one that clashes
// writes nothing and shows each clashing date.
ActionEnd AddSeries(const SiteConfig& site, FileCache& files, AppointmentChange& action) {
  const std::vector<int32_t> participants = DistinctIds(action.UserIdList, action.GroupIdList);
  const std::vector<Date> dates = SeriesDates(action);
  if (dates.empty()) return Answer(Error004, "every date of the series was left out");
  if (OccurrencesOverlap(dates, action.Duration.Value))
    return Answer(Error004, "an occurrence of the series lasts until the next one");
  std::vector<SeriesClash> clashes;
  std::optional<Answer> refusal;
  UnderWriteLock(site, files, [&] {
    refusal = RefusalToWrite(site, files, action, participants, OldPathOf(action, AppointmentPath));
    if (refusal) return false;
    clashes = SeriesClashes(site, files, action, dates);
    if (!clashes.empty()) return false;
    WriteSeries(site, files, action, participants, dates);
    return true;
  });
  if (refusal) return *refusal;
  if (!clashes.empty()) return ShowSeriesClashes(site, files, clashes, SeriesFreeStarts(site, files, action, dates));
  return NextPage(site, files, action);
}

// Hooks of a change of one stored appointment that belongs to a series, run under the lock.
struct SeriesHooks {
  std::function<std::optional<Answer>()> Refusal;  // before anything is written
  std::function<void()> AfterWrite;                // once the change is written
};

ActionEnd ChangeOneAppointment(const SiteConfig& site, FileCache& files, AppointmentChange& action,
                               const SeriesHooks& hooks) {
  const ActionMode mode = ModeOf(action.Verb());
  const std::vector<int32_t> participants = DistinctIds(action.UserIdList, action.GroupIdList);

  CheckList checkList;
  bool free = true;
  std::optional<Answer> refusal;
  UnderWriteLock(site, files, [&] {
    refusal = RefusalToWrite(site, files, action, participants, OldPathOf(action, AppointmentPath));
    if (!refusal && hooks.Refusal) refusal = hooks.Refusal();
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
      if (hooks.AfterWrite) hooks.AfterWrite();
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
  if (free) return NextPage(site, files, action);
  // Decided now, with the lock given back: the page only shows it.
  return ShowClash{DecideConflict(site, files, action, checkList)};
}

// The series an edit or delete acts on, read under the lock: the form's series must still
// hold the entry, or another request changed it meanwhile.
struct SeriesInHand {
  SeriesIndex Index;
  SeriesRecord Record;
  size_t Position = 0;  // of the entry among the record's occurrences
};

std::variant<SeriesInHand, Answer> TakeSeries(const SiteConfig& site, FileCache& files, const AppointmentChange& action) {
  const Answer stale(Error007, "the series of the entry " + action.EntryIdOld.Text + " was changed meanwhile");
  SeriesInHand hand{ReadSeriesIndex(files, site.DiaryPath), {}, 0};
  const auto seriesId = hand.Index.SeriesOf(action.EntryIdOld.Value);
  if (!seriesId || (action.SeriesId != 0 && *seriesId != action.SeriesId)) return stale;
  const auto record = ReadSeriesRecord(files, site.DiaryPath, *seriesId);
  if (!record) return stale;
  hand.Record = *record;
  const auto& occurrences = hand.Record.Occurrences;
  const auto found = std::find_if(occurrences.begin(), occurrences.end(), [&action](const SeriesOccurrence& o) {
    return o.EntryId == action.EntryIdOld.Value;
  });
  if (found == occurrences.end()) return stale;
  hand.Position = static_cast<size_t>(found - occurrences.begin());
  return hand;
}

// The record and index as they stand after occurrences were taken out: a series with
// none left is removed whole.
void SaveSeries(const SiteConfig& site, FileCache& files, SeriesInHand& hand) {
  if (hand.Record.Occurrences.empty()) {
    files.RemoveFile(SeriesRecordPath(site.DiaryPath, hand.Record.Id));
    hand.Index.RemoveSeries(hand.Record.Id);
    WriteSeriesIndex(files, site.DiaryPath, hand.Index);
    return;
  }
  WriteSeriesRecord(files, site.DiaryPath, hand.Record);
  WriteSeriesIndex(files, site.DiaryPath, hand.Index);
}

// Only this one: an ordinary change of the entry; the record follows it. A changed
// occurrence no longer follows the rule but stays in the series under its new id.
ActionEnd ChangeThisOccurrence(const SiteConfig& site, FileCache& files, AppointmentChange& action) {
  SeriesInHand hand;
  SeriesHooks hooks;
  hooks.Refusal = [&]() -> std::optional<Answer> {
    auto taken = TakeSeries(site, files, action);
    if (auto* answer = std::get_if<Answer>(&taken)) return *answer;
    hand = std::get<SeriesInHand>(std::move(taken));
    return std::nullopt;
  };
  hooks.AfterWrite = [&] {
    auto& occurrences = hand.Record.Occurrences;
    if (action.Verb() == EntryVerb::Delete) {
      occurrences.erase(occurrences.begin() + static_cast<std::ptrdiff_t>(hand.Position));
    } else {
      SeriesOccurrence& moved = occurrences[hand.Position];
      moved = {action.EntryId.Value, moved.RuleDate, true, action.Date.Value, action.Start.Value};
      hand.Index.Add({action.EntryId.Value, action.EntryId.Value, hand.Record.Id});
    }
    SaveSeries(site, files, hand);
  };
  return ChangeOneAppointment(site, files, action, hooks);
}

// The occurrences a scope covers: from the entry's on, or all of them.
std::vector<SeriesOccurrence> CoveredOccurrences(const SeriesInHand& hand, SeriesScope scope) {
  const auto& all = hand.Record.Occurrences;
  if (scope == SeriesScope::All) return all;
  const Date from = all[hand.Position].RuleDate;
  std::vector<SeriesOccurrence> covered;
  for (const SeriesOccurrence& occurrence : all)
    if (!(occurrence.RuleDate < from)) covered.push_back(occurrence);
  return covered;
}

// Every participant's copy of the occurrences, as a delete of each would remove it.
void RemoveOccurrences(const SiteConfig& site, FileCache& files, const SeriesRecord& record,
                       const std::vector<SeriesOccurrence>& occurrences) {
  for (const SeriesOccurrence& occurrence : occurrences) {
    const EntryPlace place = PlaceOf(record, occurrence);
    for (int32_t id : ReadIdFile(files, ParticipantsFilePath(site.DiaryPath, place.EntryIdText)))
      RemoveAppointment(site, files, id, place);
  }
}

// The record without the covered occurrences; a series cut short ends the day before the
// first of them.
void TakeOutOfRecord(SeriesInHand& hand, const std::vector<SeriesOccurrence>& covered, SeriesScope scope) {
  auto& occurrences = hand.Record.Occurrences;
  const Date cut = hand.Record.Occurrences[hand.Position].RuleDate;
  std::erase_if(occurrences, [&covered](const SeriesOccurrence& o) {
    return std::any_of(covered.begin(), covered.end(), [&o](const SeriesOccurrence& c) { return c.EntryId == o.EntryId; });
  });
  if (scope == SeriesScope::All || occurrences.empty() || !(hand.Record.Rule.From < cut)) {
    occurrences.clear();
    return;
  }
  Date end = cut;
  StepBack(end, 1);
  hand.Record.Rule.Until = end;
  hand.Record.Rule.Count = 0;
}

// The rule of the changed part: the old pattern moved with the entry, from the first
// covered date, ending where the old one ended (or with as many occurrences).
std::optional<RepeatRule> MovedRule(const SeriesInHand& hand, const std::vector<SeriesOccurrence>& covered,
                                    const AppointmentChange& action) {
  const SeriesRecord& record = hand.Record;
  const int64_t shift = DayNumber(action.Date.Value) - DayNumber(PlaceOf(record, record.Occurrences[hand.Position]).Day);
  RepeatRule rule = record.Rule;
  rule.From = DateOfDayNumber(DayNumber(covered.front().RuleDate) + shift);
  const int32_t weekdayShift = static_cast<int32_t>(((shift % 7) + 7) % 7);
  if (weekdayShift != 0 && (rule.Kind == RepeatKind::Weekly || rule.Kind == RepeatKind::WorkingDays)) {
    uint32_t rotated = 0;
    for (int32_t d = 1; d <= 7; ++d)
      if ((rule.Weekdays >> d) & 1u) rotated |= 1u << ((d - 1 + weekdayShift) % 7 + 1);
    rule.Weekdays = rotated;
    rule.Kind = RepeatKind::Weekly;
  }
  if (rule.Kind == RepeatKind::MonthlyByWeekday && rule.Ordinal != LastWeekdayOrdinal)
    rule.Ordinal = WeekdayOrdinal(rule.From);
  if (rule.Until) {
    rule.Until = DateOfDayNumber(DayNumber(*rule.Until) + shift);
  } else {
    rule.Count = static_cast<int32_t>(covered.size());
  }
  if (!std::holds_alternative<std::vector<Date>>(ExpandRule(rule))) return std::nullopt;
  return rule;
}

// This and the following, or the whole series: a delete removes the covered
// occurrences; a change replaces them with a new series of the changed values, checked
// on every date first (the replaced occurrences do not count as clashes).
ActionEnd ChangeSeriesPart(const SiteConfig& site, FileCache& files, AppointmentChange& action) {
  const bool deleting = action.Verb() == EntryVerb::Delete;
  const std::vector<int32_t> participants = DistinctIds(action.UserIdList, action.GroupIdList);
  std::optional<Answer> refusal;
  std::vector<SeriesClash> clashes;
  std::vector<Date> dates;
  UnderWriteLock(site, files, [&] {
    refusal = RefusalToWrite(site, files, action, participants, OldPathOf(action, AppointmentPath));
    if (refusal) return false;
    auto taken = TakeSeries(site, files, action);
    if (auto* answer = std::get_if<Answer>(&taken)) {
      refusal = *answer;
      return false;
    }
    SeriesInHand hand = std::get<SeriesInHand>(std::move(taken));
    const std::vector<SeriesOccurrence> covered = CoveredOccurrences(hand, action.Scope);
    if (!deleting) {
      const auto rule = MovedRule(hand, covered, action);
      if (!rule) {
        refusal = Answer(Error004, "the changed series does not fit its limits");
        return false;
      }
      action.Repeat = rule;
      dates = SeriesDates(action);
      if (dates.empty() || OccurrencesOverlap(dates, action.Duration.Value)) {
        refusal = Answer(Error004, "the changed series has no date or overlaps itself");
        return false;
      }
      for (const SeriesOccurrence& occurrence : covered) {
        const EntryPlace place = PlaceOf(hand.Record, occurrence);
        action.AlsoReplaced.push_back({place.Day, place.Slot, occurrence.EntryId});
      }
      clashes = SeriesClashes(site, files, action, dates);
      if (!clashes.empty()) return false;
    }
    RemoveOccurrences(site, files, hand.Record, covered);
    TakeOutOfRecord(hand, covered, action.Scope);
    SaveSeries(site, files, hand);
    if (!deleting) WriteSeries(site, files, action, participants, dates);
    return true;
  });
  if (refusal) return *refusal;
  if (!clashes.empty()) return ShowSeriesClashes(site, files, clashes, SeriesFreeStarts(site, files, action, dates));
  // Every participant's copies were replaced: nobody is left to ask about.
  return ReturnViewOf(action);
}

}  // namespace

ActionEnd ChangeAppointment(const SiteConfig& site, FileCache& files, AppointmentChange& action) {
  if (action.Verb() == EntryVerb::Add) {
    if (action.Repeat) return AddSeries(site, files, action);
    return ChangeOneAppointment(site, files, action, {});
  }
  // An occurrence of a series: read before the lock only to choose the way; each way
  // reads the series again under it.
  if (action.SeriesId != 0 || ReadSeriesIndex(files, site.DiaryPath).SeriesOf(action.EntryIdOld.Value)) {
    if (action.Scope == SeriesScope::This) return ChangeThisOccurrence(site, files, action);
    return ChangeSeriesPart(site, files, action);
  }
  return ChangeOneAppointment(site, files, action, {});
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
  std::vector<int32_t> holders = DistinctIds(action.UserIdListOld, action.GroupIdListOld);
  for (int32_t id : ReadIdFile(files, ParticipantsFilePath(site.DiaryPath, NumberText(action.EntryIdOld.Value))))
    if (id != 0 && std::find(holders.begin(), holders.end(), id) == holders.end()) holders.push_back(id);
  return holders;
}

// Checked under the lock before anything is written, as for the other entries.
std::optional<Answer> RefusalToWriteSpan(const SiteConfig& site, FileCache& files, const DailyChange& action,
                                         const std::vector<int32_t>& holders, const std::vector<int32_t>& participants) {
  const ActionMode mode = ModeOf(action.Verb());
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
  const ActionMode mode = ModeOf(action.Verb());
  const std::vector<int32_t> participants = DistinctIds(action.UserIdList, action.GroupIdList);
  std::optional<Answer> refusal;
  UnderWriteLock(site, files, [&] {
    const std::vector<int32_t> holders = mode.Adding ? std::vector<int32_t>{} : SpanHolders(site, files, action);
    refusal = RefusalToWriteSpan(site, files, action, holders, participants);
    if (refusal) return false;
    EntryCounter counter(files, site.CounterPath);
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

template <typename Record>
bool TakenOff(const Record& action) {
  // Only an edit can take participants off an entry.
  return action.Verb() == EntryVerb::Edit && (!RemovedItems(action.UserIdListOld, action.UserIdList).Empty() ||
                                              !RemovedItems(action.GroupIdListOld, action.GroupIdList).Empty());
}

}  // namespace

ReturnToView ReturnViewAfter(const AppointmentChange& action) { return ReturnViewOf(action); }

bool RemovedParticipants(const AppointmentChange& action) { return TakenOff(action); }
bool RemovedParticipants(const TimedNoteChange& action) { return TakenOff(action); }
bool RemovedParticipants(const GeneralNoteChange& action) { return TakenOff(action); }
