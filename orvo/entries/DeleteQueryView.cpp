// The delete query page: after an edit that took participants off an entry, it names
// those who still carry the stored entry and offers to delete it from their diaries.
#include "orvo/entries/DeleteQueryView.h"

#include <functional>

#include "orvo/pages/Template.h"
#include "orvo/request/Context.h"
#include "orvo/request/Errors.h"
#include "orvo/request/Identity.h"
#include "orvo/request/Params.h"
#include "orvo/store/ListHelpers.h"

namespace {

// The fields of the edited entry's action record that the page shows.
struct tEditedEntry {
  // Both dates point into the action record held by VavData, so that record must outlive this
  // struct; the string fields are copies. They are null until Common sets them, and the page reads
  // them without a test.
  const tDate* Date = nullptr;
  const tDate* OldDate = nullptr;
  std::string StartOld;
  std::string DurationOld;
  std::string EntryIdOld;
  std::string UserIdList, UserIdListOld, UserIdListView;
  std::string GroupIdList, GroupIdListOld, GroupIdListView;
  std::string ViewOld;
  const char* Action = "";
  const char* EntryType = "";
};

// Works for all three action records because they name these fields alike. Pass the stored record
// itself, never a temporary, because the addresses of its dates are kept. The start, duration,
// action and entry type differ by kind and are left for EditedEntry to set.
template <typename tRecord>
tEditedEntry Common(const tRecord& record) {
  tEditedEntry entry;
  entry.Date = &record.Date;
  entry.OldDate = &record.OldDate;
  entry.EntryIdOld = record.EntryIdOld.Text;
  entry.UserIdList = record.UserIdList;
  entry.UserIdListOld = record.UserIdListOld;
  entry.UserIdListView = record.UserIdListView;
  entry.GroupIdList = record.GroupIdList;
  entry.GroupIdListOld = record.GroupIdListOld;
  entry.GroupIdListView = record.GroupIdListView;
  entry.ViewOld = record.ViewOld;
  return entry;
}

// The record of the current kind; a day note has no start and notes no duration.
tEditedEntry EditedEntry() {
  const int32_t kind = VavData.RequestKind;
  // The kind and its record must both be there: a matching kind whose record is null falls through
  // the other tests to the throw at the end.
  if ((kind == KindEditAppointment || kind == KindAddAppointment || kind == KindDeleteAppointment) &&
      VavData.AppointmentActionData) {
    const tAppointmentActionData& record = *VavData.AppointmentActionData;
    tEditedEntry entry = Common(record);
    entry.StartOld = record.StartOld.Text;
    entry.DurationOld = record.DurationOld.Text;
    entry.Action = "Delete_Appointment";
    entry.EntryType = "1";
    return entry;
  }
  if ((kind == KindEditGeneralNote || kind == KindAddGeneralNote || kind == KindDeleteGeneralNote) &&
      VavData.GeneralNoteActionData) {
    tEditedEntry entry = Common(*VavData.GeneralNoteActionData);
    entry.StartOld = "0";
    entry.DurationOld = "0";
    entry.Action = "Delete_Note";
    entry.EntryType = "3";
    return entry;
  }
  if ((kind == KindEditTimedNote || kind == KindAddTimedNote || kind == KindDeleteTimedNote) &&
      VavData.TimedNoteActionData) {
    const tTimedNoteActionData& record = *VavData.TimedNoteActionData;
    tEditedEntry entry = Common(record);
    entry.StartOld = record.StartOld.Text;
    entry.DurationOld = "0";
    // Both sorts of note share this action; the entry type tells them apart, "2" for a timed note
    // and "3" for a day note.
    entry.Action = "Delete_Note";
    entry.EntryType = "2";
    return entry;
  }
  throw DiaryError("delete query page without the action record of an entry edit");
}

// Calls visit for every participant item of a list: the walk stops at the first empty
// item, and items that do not convert or are 0 name nobody.
void ForEachParticipant(const std::string& list, const std::function<void(const std::string&, int32_t)>& visit) {
  // The walk's position lives in the shared ListCursor, not in a local, so a second walk begun
  // inside this one would overwrite it.
  ListCursor = list;
  for (std::string item = NextListItem(); !item.empty(); item = NextListItem()) {
    const auto id = TextToInteger(item);
    // Skips the item but goes on with the walk, unlike an empty item, which ends it: of the items
    // 4, 0 and 6, both 4 and 6 are visited.
    if (!id || *id == 0) continue;
    const std::string saved = ListCursor;  // visit may walk lists of its own
    visit(item, *id);
    // Without this the loop would go on from wherever visit left the cursor, and could skip or
    // repeat participants.
    ListCursor = saved;
  }
}

// Builds the list markup itself, users first and then groups, so only the names go through
// PageText. Two empty lists give an empty string.
std::string NameList(const std::string& removedUsers, const std::string& removedGroups) {
  std::string names;
  ForEachParticipant(removedUsers, [&](const std::string&, int32_t id) {
    std::string name = GetUserName(id);
    // Reorders the local copy in place, before the name is made into page text. Group names are
    // used as they come.
    SwapNameOrder(name);
    names += "<LI>" + PageText(name) + "<BR>";
  });
  ForEachParticipant(removedGroups,
                     [&](const std::string&, int32_t id) { names += "<LI>" + PageText(GetGroupName(id)) + "<BR>"; });
  return names;
}

}  // namespace

// Compares by number but returns the old list's own text, in its order: old "3,5,9" against new
// "5" gives "3,9". An id listed twice in the old list and missing from the new one comes back
// twice.
std::string RemovedItems(const std::string& oldList, const std::string& newList) {
  std::string removed;
  ForEachParticipant(oldList, [&](const std::string& item, int32_t id) {
    if (ListContains(newList, id)) return;
    // The comma goes in only once something has been added, so the result neither starts nor ends
    // with an empty item, which would stop a later walk early.
    if (!removed.empty()) removed += ",";
    removed += item;
  });
  return removed;
}

void RenderDeleteQueryPage() {
  // Fetched before any output, so a request without a fitting record throws before WritePage is
  // called.
  const tEditedEntry entry = EditedEntry();
  std::string removedUsers;
  std::string removedGroups;
  // Fills the two strings that the placeholders below capture by reference. They are empty until
  // this has run, so it must run before those placeholders are expanded.
  const auto computeRemoved = [&] {
    removedUsers = RemovedItems(entry.UserIdListOld, entry.UserIdList);
    removedGroups = RemovedItems(entry.GroupIdListOld, entry.GroupIdList);
  };
  // OLD_USER_LIST and OLD_GROUP_LIST carry only the participants taken off, not the entry's full
  // old lists, so what the page sends on names just those whose copies are in question. The old
  // date, start and entry id go along because those copies still lie where the entry was before
  // the edit.
  WritePage("deletequerytemplate.htm", "deletequery.htm",
            {Placeholder("***ORVO_PATH***", OrvoPathValue),
             Placeholder("***METHOD***", MethodValue),
             Placeholder("***USER_ID***", UserIdValue),
             Placeholder("***OLD_USER_LIST***", [&] { return PageText(removedUsers); }),
             Placeholder("***OLD_GROUP_LIST***", [&] { return PageText(removedGroups); }),
             Placeholder("***VIEW_USER_LIST***", [&] { return PageText(entry.UserIdListView); }),
             Placeholder("***VIEW_GROUP_LIST***", [&] { return PageText(entry.GroupIdListView); }),
             Placeholder("***DAY***", [&] { return PageText(entry.Date->Day.Text); }),
             Placeholder("***MONTH***", [&] { return PageText(entry.Date->Month.Text); }),
             Placeholder("***YEAR***", [&] { return PageText(entry.Date->Year.Text); }),
             Placeholder("***DAY_OLD***", [&] { return PageText(entry.OldDate->Day.Text); }),
             Placeholder("***MONTH_OLD***", [&] { return PageText(entry.OldDate->Month.Text); }),
             Placeholder("***YEAR_OLD***", [&] { return PageText(entry.OldDate->Year.Text); }),
             Placeholder("***OLD_START***", [&] { return PageText(entry.StartOld); }),
             Placeholder("***OLD_DURATION***", [&] { return PageText(entry.DurationOld); }),
             Placeholder("***OLD_ENTRY_ID***", [&] { return PageText(entry.EntryIdOld); }),
             Placeholder("***OLD_VIEW***", [&] { return PageText(entry.ViewOld); }),
             Placeholder("***NAMES***", [&] { return NameList(removedUsers, removedGroups); }),
             Placeholder("***ACTION***", [&] { return std::string(entry.Action); }),
             Placeholder("***ENTRY_TYPE***", [&] { return std::string(entry.EntryType); })},
            computeRemoved);
}
