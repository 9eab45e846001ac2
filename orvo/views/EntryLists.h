// The in-memory containers of one request: slot lists, day lists and the entry
// table, and the set-up and clean-up that frame every request.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orvo/views/DatUtils.h"
#include "orvo/store/SiteConfig.h"

// Where an appointment that does not lie wholly on the shown day begins, and its total length.
struct tExtendedAppointment {
  tDate StartDate;
  int32_t StartSlot = 0;
  int32_t Length = 0;  // counted slots
};

// One appointment or timed note found in a participant's diary for a shown day.
struct tAppointment {
  int32_t Owner = 0;
  tLongintString EntryId;
  int16_t Kind = 0;       // 1 appointment, 2 timed note
  int32_t Duration = 0;   // slots on the shown day; 0 for a timed note
  std::optional<tExtendedAppointment> Extension;
};

using tSlotList = std::vector<tAppointment>;  // kept in the order the loader appended
using tSlotLists = std::array<tSlotList, 96>;

// A day note, or the day flags of a participant's day file.
struct tDay {
  int32_t Owner = 0;
  tLongintString EntryId;
  uint8_t Kind = 0;  // 1 day note, 0 day flags
  std::array<uint8_t, 4> Flags{};
};

using tDayList = std::vector<tDay>;

// One distinct entry prepared for display.
struct tEntry {
  int16_t Kind = 0;  // 1 appointment, 2 timed note, 3 day note
  tLongintString EntryId;
  std::string UserIds;
  std::string GroupIds;
  std::string YearText, MonthText, DayText;
  int32_t Slot = 0;      // -1 for a day note
  int32_t Duration = 0;  // slots on the shown day; 0 for notes
  std::optional<tExtendedAppointment> Extension;
  std::string Names;      // display form, joined by " / "
  std::string SortNames;  // stored form, joined by " / "; the sort key
  std::string Text;
};

// No fixed limit: every distinct entry of a quarter hour (or of a day's notes).
using tEntryTable = std::vector<tEntry>;

void ClearSlotLists(tSlotLists& lists);
void AddSlotNode(tSlotLists& lists, int32_t daySlot, int32_t owner, int32_t entryId, int32_t duration,
                 const tExtendedAppointment* extension, int16_t kind);
void FreeSlotLists(tSlotLists& lists);

void ClearDayList(tDayList& list);
void AppendDayNode(tDayList& list, const tDay& day);
void FreeDayList(tDayList& list);

void ClearEntryTable(tEntryTable& table);
void AddEntry(const SiteConfig& site, tEntryTable& table, const tEntry& candidate);
void FreeEntryTable(tEntryTable& table);
void ReadParticipants(const SiteConfig& site, tEntry& candidate);

void BeginRequest();
void CleanUpRequest();
