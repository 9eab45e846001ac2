/*
 * Fills and empties the containers that hold a request's entries. AddSlotNode files what was found
 * in a diary under its quarter hour, where copies from several diaries may stand side by side.
 * AddEntry then admits one entry per id to a table and completes it with the participants' names.
 */
#include "orvo/views/EntryLists.h"

#include "orvo/pages/Names.h"
#include "orvo/request/Identity.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/store/StoreLayout.h"

namespace {

void AppendJoined(std::string& joined, const std::string& separator, const std::string& part) {
  if (!joined.empty()) joined += separator;
  joined += part;
}

}  // namespace

void ClearSlotLists(tSlotLists& lists) {
  for (tSlotList& list : lists) list.clear();
}

void AddSlotNode(tSlotLists& lists, int32_t daySlot, int32_t owner, int32_t entryId, int32_t duration,
                 const tExtendedAppointment* extension, int16_t kind) {
  // A slot outside the day is dropped without an error, so the index below is always valid.
  if (daySlot < 0 || daySlot >= static_cast<int32_t>(lists.size())) return;
  tAppointment node;
  node.Owner = owner;
  node.EntryId.Value = entryId;
  node.EntryId.Text = NumberText(entryId);
  node.Kind = kind;
  node.Duration = duration;
  if (extension != nullptr) node.Extension = *extension;
  lists[static_cast<size_t>(daySlot)].push_back(std::move(node));
}

void FreeSlotLists(tSlotLists& lists) {
  // Swapping with a temporary gives up the list's memory, whereas clear in ClearSlotLists may keep
  // the capacity for reuse.
  for (tSlotList& list : lists) tSlotList().swap(list);
}

void ClearDayList(tDayList& list) { list.clear(); }

void AppendDayNode(tDayList& list, const tDay& day) { list.push_back(day); }

void FreeDayList(tDayList& list) { tDayList().swap(list); }

void ClearEntryTable(tEntryTable& table) { table.clear(); }

void AddEntry(const SiteConfig& site, tEntryTable& table, const tEntry& candidate) {
  // The first entry with an id stays, with its fields.
  for (const tEntry& entry : table)
    if (entry.EntryId.Value == candidate.EntryId.Value) return;
  // Participants are read into a copy, and only once the id is known to be new; the caller's
  // candidate stays unchanged.
  tEntry added = candidate;
  ReadParticipants(site, added);
  table.push_back(std::move(added));
}

void FreeEntryTable(tEntryTable& table) { tEntryTable().swap(table); }

// Appends to whatever the candidate already holds, so a second call would double its lists. Ids
// above 0 are users and the rest groups. A user's shown name can differ from the stored one used
// for sorting; a group's is the same in both.
void ReadParticipants(const SiteConfig& site, tEntry& candidate) {
  // A missing participants file leaves the entry without names.
  for (int32_t id : ReadIdFile(ParticipantsFilePath(site.DiaryPath, candidate.EntryId.Text))) {
    const std::string idText = NumberText(id);
    if (id > 0) {
      AppendJoined(candidate.UserIds, ",", idText);
      const std::string name = GetUserName(site, id);
      AppendJoined(candidate.SortNames, " / ", name);
      AppendJoined(candidate.Names, " / ", PersonName(name));
    } else {
      AppendJoined(candidate.GroupIds, ",", idText);
      const std::string name = GetGroupName(site, id);
      AppendJoined(candidate.Names, " / ", name);
      AppendJoined(candidate.SortNames, " / ", name);
    }
  }
}
