// Writing and removing appointments and timed notes for one participant.
#pragma once

#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orvo/calendar/Dates.h"
#include "orvo/store/StoreLayout.h"

// Where one participant's copy of an entry lies: its date, its day slot (a day note has
// none) and its id as the file names spell it.
struct EntryPlace {
  Date Day;
  int32_t Slot = 0;
  std::string EntryIdText;
};

void EnsureYearFile(const SiteConfig& site, FileCache& files, int32_t participantId, const std::string& yearText);
void EnsureDayFile(const SiteConfig& site, FileCache& files, int32_t participantId, const std::string& yearText);
// An appointment of duration slots (none for 0) with its text and its run of marks.
void WriteAppointment(const SiteConfig& site, FileCache& files, int32_t participantId, const EntryPlace& place,
                      int32_t duration, const std::string& text);
// The same appointment at many places for one participant, as one batch: the texts
// (unsynced: the caller makes them durable at once, before any mark), then each year
// file rewritten once with every run marked.
void WriteAppointmentTexts(const SiteConfig& site, FileCache& files, int32_t participantId,
                           const std::vector<EntryPlace>& places, const std::string& text);
void WriteAppointmentMarks(const SiteConfig& site, FileCache& files, int32_t participantId,
                           const std::vector<EntryPlace>& places, int32_t duration);
// The appointment at place with its marks, when its text file is there, and the
// participant's place in its participants file unless another copy remains.
void RemoveAppointment(const SiteConfig& site, FileCache& files, int32_t participantId, const EntryPlace& place);
void WriteTimedNote(const SiteConfig& site, FileCache& files, int32_t participantId, const EntryPlace& place,
                    const std::string& text);
void RemoveTimedNote(const SiteConfig& site, FileCache& files, int32_t participantId, const EntryPlace& place);
// Every participant's timed notes of the entries first..last (the notes a clashing
// appointment was stored as), with their marks and participants files.
void RemoveNotesOfEntries(const SiteConfig& site, FileCache& files, int32_t first, int32_t last);
bool ClearRun(std::string& buffer, Position position, bool clearStart);
void DropParticipant(const SiteConfig& site, FileCache& files, const std::string& entryIdText, int32_t participantId,
                     bool keepEmpty);
// True when the participant's folder holds a copy (appointment or note) of the entry.
bool HoldsCopyOf(const SiteConfig& site, FileCache& files, int32_t participantId, const std::string& entryIdText);
// DropParticipant, unless a copy of the entry remains in the participant's folder.
void DropParticipantWithoutCopy(const SiteConfig& site, FileCache& files, const std::string& entryIdText,
                                int32_t participantId, bool keepEmpty);
// The text file of the participant's copy at place; nullopt when place addresses no slot.
std::optional<std::string> AppointmentPath(const SiteConfig& site, int32_t participantId, const EntryPlace& place);
std::optional<std::string> TimedNotePath(const SiteConfig& site, int32_t participantId, const EntryPlace& place);

// Shared by the writers and the conflict check.
// True when the position lies on 29 February of a year that has none (never counted).
bool IsLeapDaySkip(int32_t year, Position position);
// Slot index of a day slot on a date in the 366-day layout; nullopt when out of range.
std::optional<int32_t> SlotIndexOf(const Date& date, int32_t daySlot);
// The participant's year file, YearFileSize bytes; throws DiaryError when it is missing.
std::string ReadYearBuffer(const SiteConfig& site, FileCache& files, int32_t participantId, int32_t year);
// EnsureYearFile and EnsureDayFile together, for a year number.
void EnsureYearFiles(const SiteConfig& site, FileCache& files, int32_t participantId, int32_t year);
