// Writing and removing appointments and timed notes for one participant.
#pragma once

#include "orvo/store/SiteConfig.h"

#include <cstdint>
#include <optional>
#include <string>

#include "orvo/store/StoreLayout.h"
#include "orvo/calendar/Dates.h"

void EnsureYearFile(const SiteConfig& site, int32_t participantId, const std::string& yearText);
void EnsureDayFile(const SiteConfig& site, int32_t participantId, const std::string& yearText);
// From the appointment action record of the current request.
void WriteAppointment(const SiteConfig& site, int32_t participantId);
void RemoveAppointment(const SiteConfig& site, int32_t participantId);
// From the timed-note action record, or the appointment record during a conversion
// (date, start, entry id and text given explicitly then).
void WriteTimedNote(const SiteConfig& site, int32_t participantId, const TextDate& date, int32_t startSlot, const std::string& entryIdText,
                    const std::string& text);
void RemoveTimedNote(const SiteConfig& site, int32_t participantId);
// Every participant's timed notes of the entries first..last (the notes a clashing
// appointment was stored as), with their marks and participants files.
void RemoveNotesOfEntries(const SiteConfig& site, int32_t first, int32_t last);
bool ClearRun(std::string& buffer, Position position, bool clearStart);
void DropParticipant(const SiteConfig& site, const std::string& entryIdText, int32_t participantId, bool keepEmpty);
// True when the participant's folder holds a copy (appointment or note) of the entry.
bool HoldsCopyOf(const SiteConfig& site, int32_t participantId, const std::string& entryIdText);
// DropParticipant, unless a copy of the entry remains in the participant's folder.
void DropParticipantWithoutCopy(const SiteConfig& site, const std::string& entryIdText, int32_t participantId, bool keepEmpty);
// Where the participant's copy of the action's old entry lies; nullopt when the old
// date and start address no slot.
std::optional<std::string> OldAppointmentPath(const SiteConfig& site, int32_t participantId);
std::optional<std::string> OldTimedNotePath(const SiteConfig& site, int32_t participantId);

// Shared by the writers and the conflict check.
// True when the position lies on 29 February of a year that has none (never counted).
bool IsLeapDaySkip(int32_t year, Position position);
// Slot index of a day slot on a date in the 366-day layout; nullopt when out of range.
std::optional<int32_t> SlotIndexOf(const TextDate& date, int32_t daySlot);
// Day index 0..365 of a date; nullopt when out of range.
std::optional<int32_t> DayIndexOf(const TextDate& date);
// The participant's year file, YearFileSize bytes; throws DiaryError when it is missing.
std::string ReadYearBuffer(const SiteConfig& site, int32_t participantId, int32_t year);
// EnsureYearFile and EnsureDayFile together, for a year number.
void EnsureYearFiles(const SiteConfig& site, int32_t participantId, int32_t year);
