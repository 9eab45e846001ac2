// Day notes: loading, reading, writing, removing, and the reminders block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "orvo/views/EntryLists.h"

void FindDayNotes(tDayList& list, int32_t participantId, int32_t dayIndex, const std::string& yearText);
void LoadParticipantDayNotes(int32_t participantId, const tDate& shown, tDayList& list);
void LoadDayNotes(tDayList& list, const tDate& shown, const std::string& userIdList,
                  const std::string& groupIdList);
std::string ReadDayNoteText(int32_t participantId, const tDate& shown, const std::string& entryIdText);
// The distinct day notes of a shown day, with their participants and texts, in the
// order of the reminders block.
tEntryTable DayNoteEntries(const tDayList& list, const tDate& shown);
// The "Reminders:" block of a shown day (the page's date), or "".
std::string BuildReminders(const tDayList& list, const tDate& shown);

// Write side, from the general-note action record of the current request.
void WriteDayNote(int32_t participantId);
void RemoveDayNote(int32_t participantId);
// Where the participant's copy of the day note action's old entry lies; nullopt when
// the old date addresses no day.
std::optional<std::string> OldDayNotePath(int32_t participantId);
