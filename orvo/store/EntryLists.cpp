/*
 * Collects what a shown day holds: slot and day lists take raw finds in the order they are added,
 * and the entry table takes each distinct entry once, completed with its participants' names.
 * Names and ids come through the FileCache passed in, so rows sharing participants share its
 * cached files.
 */
#include "orvo/store/EntryLists.h"

#include "orvo/store/AdminNames.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/store/StoreLayout.h"

namespace {

// Emptiness of the text so far marks the first part, so an empty first name leaves no separator
// before the second.
void AppendJoined(std::string& joined, const std::string& separator, const std::string& part) {
  if (!joined.empty()) joined += separator;
  joined += part;
}

}  // namespace

void ClearSlotLists(SlotLists& lists) {
  for (SlotList& list : lists) list.clear();
}

void AddSlotNode(SlotLists& lists, int32_t daySlot, int32_t owner, int32_t entryId, int32_t duration,
                 const ExtendedAppointment* extension, EntryKind kind) {
  // A slot outside the day is dropped silently; callers may pass one without checking, and the
  // cast below relies on this test.
  if (daySlot < 0 || daySlot >= static_cast<int32_t>(lists.size())) return;
  SlotEntry node;
  node.Owner = owner;
  node.EntryId.Value = entryId;
  node.EntryId.Text = NumberText(entryId);
  node.Kind = kind;
  node.Duration = duration;
  if (extension != nullptr) node.Extension = *extension;
  lists[static_cast<size_t>(daySlot)].push_back(std::move(node));
}

void ClearDayList(DayItemList& list) { list.clear(); }

void AppendDayNode(DayItemList& list, const DayItem& day) { list.push_back(day); }

void ClearEntryTable(EntryTable& table) { table.clear(); }

void AddEntry(const SiteConfig& site, FileCache& files, EntryTable& table, const EntryRow& candidate) {
  // The first entry with an id stays, with its fields.
  for (const EntryRow& entry : table)
    if (entry.EntryId.Value == candidate.EntryId.Value) return;
  // Names are read only after the duplicate check, on a copy, so the caller's candidate stays
  // without them.
  EntryRow added = candidate;
  ReadParticipants(site, files, added);
  table.push_back(std::move(added));
}

// Ids are replaced, but names are appended to what the row already has: a second call on the same
// row would double them.
void ReadParticipants(const SiteConfig& site, FileCache& files, EntryRow& candidate) {
  // A missing participants file leaves the entry without names.
  candidate.Participants = ReadIdFile(files, ParticipantsFilePath(site.DiaryPath, candidate.EntryId.Text));
  for (int32_t id : candidate.Participants) {
    if (id > 0) {
      const std::string name = GetUserName(site, files, id);
      AppendJoined(candidate.SortNames, " / ", name);
      // The stored form goes to the sort key unchanged; only a copy is swapped for display.
      std::string shown = name;
      SwapNameOrder(shown);
      AppendJoined(candidate.Names, " / ", shown);
    } else {
      const std::string name = GetGroupName(site, files, id);
      AppendJoined(candidate.Names, " / ", name);
      AppendJoined(candidate.SortNames, " / ", name);
    }
  }
}

namespace {

// Participants 12, -3, 7 give "12,7" with users set, and -3 alone without it.
std::string JoinedIds(const EntryRow& entry, bool users) {
  std::string joined;
  for (int32_t id : entry.Participants)
    if ((id > 0) == users) AppendJoined(joined, ",", NumberText(id));
  return joined;
}

}  // namespace

std::string UserIdText(const EntryRow& entry) { return JoinedIds(entry, true); }
std::string GroupIdText(const EntryRow& entry) { return JoinedIds(entry, false); }
