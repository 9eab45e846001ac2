// Reading appointments and timed notes from the store into slot lists.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/IdList.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/StoreLayout.h"
#include "orvo/store/EntryLists.h"
#include "orvo/store/SiteConfig.h"

// The entry id of the appointment whose text file starts at slotIndex; nullopt when none does.
std::optional<int32_t> FindAppointmentId(const SiteConfig& site, FileCache& files, int32_t participantId,
                                         const std::string& yearText, int32_t slotIndex);
void AddNotesAtSlot(const SiteConfig& site, FileCache& files, SlotLists& lists, int32_t participantId, int32_t daySlot,
                    int32_t slotIndex, const std::string& yearText);
// Walks a run forward from its start slot (daySlot, position in buffer, a year file of the
// walk's start year) and answers how many of its slots fall on the shown day. Without an
// extension, one is created when the run leaves its first day (its start date and slot are
// the caller's to fill); a given extension gets its length counted up.
int32_t CountRun(const SiteConfig& site, FileCache& files, int32_t participantId, const Date& shown,
                 std::optional<ExtendedAppointment>& extension, const std::string& buffer, int32_t daySlot,
                 Position position);
// Walks back from a continuation slot to its run's start. buffer, position and
// extension move; false when a year without a year file is reached first.
bool FindRunStart(const SiteConfig& site, FileCache& files, int32_t participantId, ExtendedAppointment& extension,
                  std::string& buffer, Position& position);
void LoadParticipantDay(const SiteConfig& site, FileCache& files, int32_t participantId, const Date& shown,
                        SlotLists& lists);
// Visits every diary a view of the two lists shows: each listed user followed by the
// members its membership file names, then each listed group.
void ForEachShownDiary(const SiteConfig& site, FileCache& files, const IdList& userIdList, const IdList& groupIdList,
                       const std::function<void(int32_t participantId)>& visit);
// All participants of the lists (users with their membership files, then groups).
void LoadDayEntries(const SiteConfig& site, FileCache& files, SlotLists& lists, const Date& shown,
                    const IdList& userIdList, const IdList& groupIdList);
// The text file of an appointment (at its start when it runs over from an earlier day)
// or a timed note shown at daySlot of shown; nullopt for a date outside the year layout.
std::optional<std::string> AppointmentTextPath(const SiteConfig& site, int32_t participantId, const Date& shown,
                                               int32_t daySlot, const ExtendedAppointment* extension,
                                               const std::string& entryIdText);
std::optional<std::string> TimedNoteTextPath(const SiteConfig& site, int32_t participantId, const Date& shown,
                                             int32_t daySlot, const std::string& entryIdText);
// Their texts; "" when there is none.
std::string ReadAppointmentText(const SiteConfig& site, FileCache& files, int32_t participantId, const Date& shown,
                                int32_t daySlot, const ExtendedAppointment* extension,
                                const std::string& entryIdText);
std::string ReadTimedNoteText(const SiteConfig& site, FileCache& files, int32_t participantId, const Date& shown,
                              int32_t daySlot, const std::string& entryIdText);
