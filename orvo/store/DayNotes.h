// Day notes: loading, reading, writing, removing, and the reminders block.
#pragma once

#include "orvo/store/SiteConfig.h"

#include <cstdint>
#include <optional>
#include <string>

#include "orvo/views/EntryLists.h"

void FindDayNotes(const SiteConfig& site, DayItemList& list, int32_t participantId, int32_t dayIndex,
                  const std::string& yearText);
void LoadParticipantDayNotes(const SiteConfig& site, int32_t participantId, const TextDate& shown, DayItemList& list);
void LoadDayNotes(const SiteConfig& site, DayItemList& list, const TextDate& shown, const std::string& userIdList,
                  const std::string& groupIdList);
std::string ReadDayNoteText(const SiteConfig& site, int32_t participantId, const TextDate& shown,
                            const std::string& entryIdText);
// The distinct day notes of a shown day, with their participants and texts, in the
// order of the reminders block.
EntryTable DayNoteEntries(const SiteConfig& site, const DayItemList& list, const TextDate& shown);
// The "Reminders:" block of a shown day (the page's date), or "".
std::string BuildReminders(const SiteConfig& site, const DayItemList& list, const TextDate& shown);

// Write side, from the general-note action record of the current request.
void WriteDayNote(const SiteConfig& site, int32_t participantId);
void RemoveDayNote(const SiteConfig& site, int32_t participantId);
// Where the participant's copy of the day note action's old entry lies; nullopt when
// the old date addresses no day.
std::optional<std::string> OldDayNotePath(const SiteConfig& site, int32_t participantId);
