// What the loaders fill for a shown day: slot lists, day lists and the entry table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orvo/calendar/Dates.h"
#include "orvo/calendar/Kinds.h"
#include "orvo/calendar/TimeGrid.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"

// Where an appointment that does not lie wholly on the shown day begins, and its total length.
struct ExtendedAppointment {
  Date StartDate;
  int32_t StartSlot = 0;
  int32_t Length = 0;  // counted slots
};

// One appointment or timed note found in a participant's diary for a shown day.
struct SlotEntry {
  int32_t Owner = 0;
  TextNumber EntryId;
  EntryKind Kind = EntryKind::Appointment;  // an appointment or a timed note
  int32_t Duration = 0;   // slots on the shown day; 0 for a timed note
  std::optional<ExtendedAppointment> Extension;
};

using SlotList = std::vector<SlotEntry>;  // kept in the order the loader appended
using SlotLists = std::array<SlotList, SlotsPerDay>;

// A day note, or the day flags of a participant's day file.
// What a day item of a participant is: one of their day notes, or their day's flags.
enum class DayItemKind : uint8_t { DayFlags = 0, DayNote = 1 };

struct DayItem {
  int32_t Owner = 0;
  TextNumber EntryId;
  DayItemKind Kind = DayItemKind::DayFlags;
  std::array<uint8_t, 4> Flags{};
};

using DayItemList = std::vector<DayItem>;

// One distinct entry prepared for display.
struct EntryRow {
  EntryKind Kind = EntryKind::Appointment;
  TextNumber EntryId;
  // The participants file's ids in its order (users above 0, groups 0 and below): the
  // numbers as read, so that a view's many rows carry no lists parsed again from text.
  std::vector<int32_t> Participants;
  Date Day;  // the shown day
  int32_t Slot = 0;      // -1 for a day note
  int32_t Duration = 0;  // slots on the shown day; 0 for notes
  std::optional<ExtendedAppointment> Extension;
  std::string Names;      // display form, joined by " / "
  std::string SortNames;  // stored form, joined by " / "; the sort key
  std::string Text;
};

// No fixed limit: every distinct entry of a quarter hour (or of a day's notes).
using EntryTable = std::vector<EntryRow>;

void ClearSlotLists(SlotLists& lists);
void AddSlotNode(SlotLists& lists, int32_t daySlot, int32_t owner, int32_t entryId, int32_t duration,
                 const ExtendedAppointment* extension, EntryKind kind);

void ClearDayList(DayItemList& list);
void AppendDayNode(DayItemList& list, const DayItem& day);

void ClearEntryTable(EntryTable& table);
void AddEntry(const SiteConfig& site, FileCache& files, EntryTable& table, const EntryRow& candidate);
void ReadParticipants(const SiteConfig& site, FileCache& files, EntryRow& candidate);
// An entry's users ("12,7") and groups, as its links name them: in the participants
// file's order, joined by ",".
std::string UserIdText(const EntryRow& entry);
std::string GroupIdText(const EntryRow& entry);
