/*
 * Turns the results of an entry action's checks into plain data for its pages: who is in the way
 * and with what, and whom an edit drops from an entry. The clash path takes a finished check list,
 * reads the diary or away text behind each entry that is not free, and joins the reports with the
 * free times. The removal path compares the change's old and new id lists and looks up names for
 * the difference.
 */
#include "orvo/entries/ActionOutcomes.h"

#include "orvo/calendar/TimeGrid.h"
#include "orvo/store/AdminNames.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/store/Loading.h"
#include "orvo/views/Names.h"

namespace {

// The appointment in the way as the id's diary holds it: its length and text, when it
// begins at the clash's start.
ClashingAppointment LoadClashingAppointment(const SiteConfig& site, FileCache& files, int32_t id,
                                            const ExtendedAppointment& clash) {
  // Found stays false unless an appointment begins at exactly this slot, so a clash reported
  // mid-run, because its start could not be reached, still yields its date and slot.
  ClashingAppointment entry{clash.StartDate, clash.StartSlot, false, 0, ""};
  // The slot indexes the day's lists below, so only 0 to 95 may pass.
  if (clash.StartSlot < 0 || clash.StartSlot >= SlotsPerDay) return entry;
  SlotLists lists;
  ClearSlotLists(lists);
  LoadParticipantDay(site, files, id, clash.StartDate, lists);
  for (const SlotEntry& node : lists[static_cast<size_t>(clash.StartSlot)]) {
    if (node.Kind != EntryKind::Appointment) continue;
    // Begun on this day: an extension means it runs on past midnight.
    if (node.Extension && !(node.Extension->StartDate == clash.StartDate)) continue;
    entry.Found = true;
    // For an appointment running past midnight the length comes from its extension, not from the
    // day's node.
    entry.Length = node.Extension ? node.Extension->Length : node.Duration;
    entry.Text = ReadAppointmentText(site, files, id, clash.StartDate, clash.StartSlot,
                                     node.Extension ? &*node.Extension : nullptr, node.EntryId.Text);
    break;
  }
  return entry;
}

// Works for any change type with Verb() and the old and new id lists; the RemovedBy overloads
// supply the three used.
template <typename Record>
std::optional<RemovedFromEntry> RemovedFrom(const SiteConfig& site, FileCache& files, const Record& action) {
  // Only an edit can take participants off an entry.
  if (action.Verb() != EntryVerb::Edit) return std::nullopt;
  RemovedFromEntry removed{RemovedItems(action.UserIdListOld, action.UserIdList),
                           RemovedItems(action.GroupIdListOld, action.GroupIdList), {}};
  // Names are looked up only once somebody is known to be gone.
  if (removed.Users.Empty() && removed.Groups.Empty()) return std::nullopt;
  for (const IdList::Item& user : removed.Users.Items())
    removed.Names.push_back(PersonName(GetUserName(site, files, user.Id)));
  for (const IdList::Item& group : removed.Groups.Items())
    removed.Names.push_back(GetGroupName(site, files, group.Id));
  return removed;
}

}  // namespace

std::vector<ClashReport> ReportClashes(const SiteConfig& site, FileCache& files, const CheckList& list) {
  std::vector<ClashReport> reports;
  for (const CheckEntry& entry : list) {
    if (entry.Free || (!entry.Clash && !entry.Away)) continue;
    ClashReport report;
    report.Id = entry.Id;
    report.Name = ParticipantName(site, files, entry.Id);
    // A clash wins over an away span, matching BuildCheckList, which looks for a span only when
    // there is no clash.
    if (entry.Clash)
      report.Appointment = LoadClashingAppointment(site, files, entry.Id, *entry.Clash);
    else
      report.Away = AwaySpan{*entry.Away, SpanText(site, files, *entry.Away)};
    reports.push_back(std::move(report));
  }
  return reports;
}

ConflictModel DecideConflict(const SiteConfig& site, FileCache& files, const AppointmentChange& action,
                             const CheckList& list) {
  ConflictModel model;
  model.Clashes = ReportClashes(site, files, list);
  model.FreeTimes = FreeTimesFor(site, files, action, list);
  return model;
}

IdList RemovedItems(const IdList& oldList, const IdList& newList) {
  std::string removed;
  for (const IdList::Item& old : oldList.Items()) {
    // Old "3,7,9" against new "7" leaves "3,9", each item keeping its text as sent.
    if (newList.ContainsPastEmptyItems(old.Id)) continue;
    if (!removed.empty()) removed += ",";
    removed += old.Text;
  }
  return IdList(std::move(removed));
}

std::optional<RemovedFromEntry> RemovedBy(const SiteConfig& site, FileCache& files, const AppointmentChange& action) {
  return RemovedFrom(site, files, action);
}
std::optional<RemovedFromEntry> RemovedBy(const SiteConfig& site, FileCache& files, const TimedNoteChange& action) {
  return RemovedFrom(site, files, action);
}
std::optional<RemovedFromEntry> RemovedBy(const SiteConfig& site, FileCache& files,
                                          const GeneralNoteChange& action) {
  return RemovedFrom(site, files, action);
}
