// Day notes: loading, reading, writing and removing.
#pragma once

#include "base/IdList.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"

#include <cstdint>
#include <optional>
#include <string>

#include "orvo/store/Writing.h"
#include "orvo/store/EntryLists.h"

void FindDayNotes(const SiteConfig& site, FileCache& files, DayItemList& list, int32_t participantId, int32_t dayIndex,
                  const std::string& yearText);
void LoadParticipantDayNotes(const SiteConfig& site, FileCache& files, int32_t participantId, const Date& shown,
                             DayItemList& list);
void LoadDayNotes(const SiteConfig& site, FileCache& files, DayItemList& list, const Date& shown,
                  const IdList& userIdList, const IdList& groupIdList);
// The text file of a day note of shown; nullopt for a date outside the year layout.
std::optional<std::string> DayNoteTextPath(const SiteConfig& site, int32_t participantId, const Date& shown,
                                           const std::string& entryIdText);
std::string ReadDayNoteText(const SiteConfig& site, FileCache& files, int32_t participantId, const Date& shown,
                            const std::string& entryIdText);
// The distinct day notes of a shown day, with their participants and texts, in the
// order of the reminders block.
EntryTable DayNoteEntries(const SiteConfig& site, FileCache& files, const DayItemList& list, const Date& shown);

// Write side; the place's slot is not used.
void WriteDayNote(const SiteConfig& site, FileCache& files, int32_t participantId, const EntryPlace& place,
                  const std::string& text);
// The participant's copy at place and its place in the participants file, which stays
// (empty) when the last copy goes.
void RemoveDayNote(const SiteConfig& site, FileCache& files, int32_t participantId, const EntryPlace& place);
// The participant's copy at place; nullopt when its date addresses no day.
std::optional<std::string> DayNotePath(const SiteConfig& site, int32_t participantId, const EntryPlace& place);
