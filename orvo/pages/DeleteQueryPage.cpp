// The delete query page: after an edit that took participants off an entry, it names
// those who still carry the stored entry and offers to delete it from their diaries.
#include "orvo/pages/DeleteQueryPage.h"

#include "orvo/views/ViewRequests.h"
#include "orvo/pages/Template.h"
#include "orvo/store/ListHelpers.h"

namespace {

// The fields of the edited entry's action record that the page shows.
struct EditedEntryFields : ActionIdLists {
  // Both dates point into the action record instead of copying it, so the record has to outlive
  // the page write. They are null only until EditedEntry sets them, and WriteQueryPage reads
  // through them without a check.
  const SentDate* Date = nullptr;
  const SentDate* OldDate = nullptr;
  std::string StartOld;
  std::string DurationOld;
  std::string EntryIdOld;
  std::string ViewOld;
  // Action and EntryType point at string literals, which stay valid when the struct is returned by
  // value.
  const char* Action = "";
  const char* EntryType = "";
};

// What the page adds per kind of entry; a day note has no start and notes no duration.
void SetKindFields(EditedEntryFields& entry, const AppointmentChange& record) {
  // An appointment is the one kind here that passes on both its old start and its old duration.
  entry.StartOld = record.StartOld.Text;
  entry.DurationOld = record.DurationOld.Text;
  entry.Action = "Delete_Appointment";
  entry.EntryType = "1";
}

// The record stays unnamed because nothing in it is read: "0" fills both the start and the
// duration placeholder.
void SetKindFields(EditedEntryFields& entry, const GeneralNoteChange&) {
  entry.StartOld = "0";
  entry.DurationOld = "0";
  entry.Action = "Delete_Note";
  entry.EntryType = "3";
}

// Shares its action with the day note; the entry type, "2" here and "3" there, is what tells the
// two apart in the page.
void SetKindFields(EditedEntryFields& entry, const TimedNoteChange& record) {
  entry.StartOld = record.StartOld.Text;
  entry.DurationOld = "0";
  entry.Action = "Delete_Note";
  entry.EntryType = "2";
}

// The record's type picks the SetKindFields overload at compile time, so another kind of record
// needs its own overload before this compiles.
template <typename Record>
EditedEntryFields EditedEntry(const Record& record) {
  EditedEntryFields entry;
  // Takes addresses inside the caller's record, so passing a temporary record would leave these
  // two dangling once its statement ends.
  entry.Date = &record.Date;
  entry.OldDate = &record.OldDate;
  entry.EntryIdOld = record.EntryIdOld.Text;
  // Fills the lists inherited from ActionIdLists, among them the view lists that the page repeats.
  CopyActionLists(entry, record);
  SetKindFields(entry, record);
  return entry;
}

// Each name becomes page text before it joins the markup, so Anna and Ben give
// "<LI>Anna<BR><LI>Ben<BR>"; no names give "".
std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += "<LI>" + PageText(name) + "<BR>";
  return list;
}

// Joins two sources: the old user and group lists and the names come from removed, so the page
// speaks only of the participants taken off, while the dates, start, duration, id and view come
// from the edited entry.
Answer WriteQueryPage(const SiteConfig& site, FileCache& files, const Viewer& viewer, const EditedEntryFields& entry,
                      const RemovedFromEntry& removed) {
  // The steps capture by reference, so entry and removed must live until WritePage returns. Day
  // and year repeat the texts held in the record, while the month is written from the date value.
  // Action and entry type skip PageText because they are this file's own literals.
  return WritePage(site, files, viewer, "deletequerytemplate.htm", "deletequery.htm",
            {Placeholder("***ORVO_PATH***", [&site] { return OrvoPathValue(site); }),
             Placeholder("***METHOD***", [&] { return MethodValueOf(viewer); }),
             Placeholder("***USER_ID***", [&] { return UserIdValueOf(viewer); }),
             Placeholder("***OLD_USER_LIST***", [&] { return PageText(removed.Users.Text()); }),
             Placeholder("***OLD_GROUP_LIST***", [&] { return PageText(removed.Groups.Text()); }),
             Placeholder("***VIEW_USER_LIST***", [&] { return PageText(entry.UserIdListView.Text()); }),
             Placeholder("***VIEW_GROUP_LIST***", [&] { return PageText(entry.GroupIdListView.Text()); }),
             Placeholder("***DAY***", [&] { return PageText(entry.Date->DayText); }),
             Placeholder("***MONTH***", [&] { return PageText(MonthText(entry.Date->Value)); }),
             Placeholder("***YEAR***", [&] { return PageText(entry.Date->YearText); }),
             Placeholder("***DAY_OLD***", [&] { return PageText(entry.OldDate->DayText); }),
             Placeholder("***MONTH_OLD***", [&] { return PageText(MonthText(entry.OldDate->Value)); }),
             Placeholder("***YEAR_OLD***", [&] { return PageText(entry.OldDate->YearText); }),
             Placeholder("***OLD_START***", [&] { return PageText(entry.StartOld); }),
             Placeholder("***OLD_DURATION***", [&] { return PageText(entry.DurationOld); }),
             Placeholder("***OLD_ENTRY_ID***", [&] { return PageText(entry.EntryIdOld); }),
             Placeholder("***OLD_VIEW***", [&] { return PageText(entry.ViewOld); }),
             Placeholder("***NAMES***", [&] { return NameList(removed.Names); }),
             Placeholder("***ACTION***", [&] { return std::string(entry.Action); }),
             Placeholder("***ENTRY_TYPE***", [&] { return std::string(entry.EntryType); })});
}

}  // namespace

// The temporary from EditedEntry lives until the whole return expression is done, which covers the
// steps that refer to it. The same holds for the two overloads below.
Answer WriteDeleteQueryPage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                            const AppointmentChange& action, const RemovedFromEntry& removed) {
  return WriteQueryPage(site, files, viewer, EditedEntry(action), removed);
}

Answer WriteDeleteQueryPage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                            const GeneralNoteChange& action, const RemovedFromEntry& removed) {
  return WriteQueryPage(site, files, viewer, EditedEntry(action), removed);
}

Answer WriteDeleteQueryPage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                            const TimedNoteChange& action, const RemovedFromEntry& removed) {
  return WriteQueryPage(site, files, viewer, EditedEntry(action), removed);
}
